#pragma once

#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

class NavigationService;

// The navigation service for QML ("Navigation"), and the hook through which bottom sheets join
// the navigator so that going back closes them.
class NavigationBridge : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(Navigation)
    QML_SINGLETON
public:
    explicit NavigationBridge(QObject *parent = nullptr);

    Q_INVOKABLE void navigateToNamedRoute(const QString &route, const QVariant &argument = QVariant());
    Q_INVOKABLE void navigateToNamedRouteAndRemoveAllPreviousRoutes(const QString &route);
    Q_INVOKABLE void navigateBack();
    Q_INVOKABLE void sheetOpened(QObject *sheet);
    Q_INVOKABLE void sheetClosed(QObject *sheet);

private:
    NavigationService &_navigation;
};
