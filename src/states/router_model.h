/*
 * Declares the route state both as a QObject for QML and as a RouteState. Each property reads and
 * writes one private field, and the setters emit the matching signal only when the value differs.
 */
#pragma once

#include "services/local/route_state.h"

#include <QObject>
#include <QString>

// The current route for the navigation bar and the details screen.
class RouterModel : public QObject, public RouteState
{
    Q_OBJECT
    Q_PROPERTY(QString currentRoute READ currentRoute WRITE setCurrentRoute NOTIFY currentRouteChanged)
    Q_PROPERTY(bool detailActionExecuted READ detailActionExecuted WRITE setDetailActionExecuted NOTIFY detailActionExecutedChanged)
public:
    explicit RouterModel(QObject *parent = nullptr);

    QString currentRoute() const override { return _currentRoute; }
    void setCurrentRoute(const QString &value) override;
    bool detailActionExecuted() const override { return _detailActionExecuted; }
    void setDetailActionExecuted(bool value) override;
Q_SIGNALS:
    void currentRouteChanged();
    void detailActionExecutedChanged();

private:
    // Starts at "/" before any navigation sets a route.
    QString _currentRoute = QStringLiteral("/");
    bool _detailActionExecuted = false;
};
