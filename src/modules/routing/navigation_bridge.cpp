/*
 * Exposes the navigation service to QML, passing route requests straight through. Sheet open and
 * close notices reach the router only when the service's navigator is a CustomAuthRouterState.
 */
#include "navigation_bridge.h"

#include "di/locator.h"
#include "modules/routing/custom_auth_router_state.h"
#include "services/local/navigation_service.h"

namespace {
// Null when no navigator is set or it is of another type; the sheet calls then do nothing.
CustomAuthRouterState *router(const NavigationService &navigation)
{
    return dynamic_cast<CustomAuthRouterState *>(navigation.navigator());
}
} // namespace

NavigationBridge::NavigationBridge(QObject *parent)
    : QObject(parent)
    , _navigation(getIt<NavigationService>())
{
}

void NavigationBridge::navigateToNamedRoute(const QString &route, const QVariant &argument)
{
    // A missing or null argument takes the overload without one; anything else goes as its string
    // form, so an integer 5 arrives as "5".
    if (argument.isValid() && !argument.isNull())
        _navigation.navigateToNamedRoute(route, argument.toString());
    else
        _navigation.navigateToNamedRoute(route);
}

void NavigationBridge::navigateToNamedRouteAndRemoveAllPreviousRoutes(const QString &route)
{
    _navigation.navigateToNamedRouteAndRemoveAllPreviousRoutes(route);
}

void NavigationBridge::navigateBack()
{
    _navigation.navigateBack();
}

void NavigationBridge::sheetOpened(QObject *sheet)
{
    if (CustomAuthRouterState *r = router(_navigation))
        r->sheetOpened(sheet);
}

void NavigationBridge::sheetClosed(QObject *sheet)
{
    if (CustomAuthRouterState *r = router(_navigation))
        r->sheetClosed(sheet);
}
