#pragma once

#include <QObject>
#include <QString>

// The current route for the navigation bar and the details screen.
class RouterModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString currentRoute READ currentRoute WRITE setCurrentRoute NOTIFY currentRouteChanged)
    Q_PROPERTY(bool detailActionExecuted READ detailActionExecuted WRITE setDetailActionExecuted NOTIFY detailActionExecutedChanged)
public:
    explicit RouterModel(QObject *parent = nullptr);

    QString currentRoute() const { return _currentRoute; }
    void setCurrentRoute(const QString &value);
    bool detailActionExecuted() const { return _detailActionExecuted; }
    void setDetailActionExecuted(bool value);
Q_SIGNALS:
    void currentRouteChanged();
    void detailActionExecutedChanged();

private:
    QString _currentRoute = QStringLiteral("/");
    bool _detailActionExecuted = false;
};
