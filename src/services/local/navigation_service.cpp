#include "navigation_service.h"

#include "di/locator.h"
#include "states/router_model.h"

NavigationService::NavigationService()
    : Loggable(QStringLiteral("NavigationService"))
{
}

void NavigationService::navigateToNamedRoute(const QString &route, const std::optional<QString> &argument)
{
    Q_EMIT pushRequested(route, argument.value_or(QString()), argument.has_value());
}

void NavigationService::navigateToNamedRouteAndRemoveAllPreviousRoutes(const QString &route)
{
    Q_EMIT replaceAllRequested(route);
}

void NavigationService::navigateBack()
{
    Q_EMIT backRequested();
}

QString NavigationService::getCurrentRoute()
{
    log(QStringLiteral("getCurrentRoute()"));
    return getIt<RouterModel>().currentRoute();
}
