#include "navigation_bridge.h"

#include "di/locator.h"
#include "modules/routing/custom_auth_router_state.h"
#include "services/local/navigation_service.h"

namespace {
CustomAuthRouterState *router()
{
    return dynamic_cast<CustomAuthRouterState *>(getIt<NavigationService>().navigator());
}
} // namespace

void NavigationBridge::navigateToNamedRoute(const QString &route, const QVariant &argument)
{
    if (argument.isValid() && !argument.isNull())
        getIt<NavigationService>().navigateToNamedRoute(route, argument.toString());
    else
        getIt<NavigationService>().navigateToNamedRoute(route);
}

void NavigationBridge::navigateToNamedRouteAndRemoveAllPreviousRoutes(const QString &route)
{
    getIt<NavigationService>().navigateToNamedRouteAndRemoveAllPreviousRoutes(route);
}

void NavigationBridge::navigateBack()
{
    getIt<NavigationService>().navigateBack();
}

void NavigationBridge::sheetOpened(QObject *sheet)
{
    if (CustomAuthRouterState *r = router())
        r->sheetOpened(sheet);
}

void NavigationBridge::sheetClosed(QObject *sheet)
{
    if (CustomAuthRouterState *r = router())
        r->sheetClosed(sheet);
}
