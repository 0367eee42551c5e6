/*
 * Keeps the navigation bar's selected tab in step with the current route and turns its three
 * buttons into navigation requests. The constructor reads the index once, then again on every
 * RouterModel currentRouteChanged, so a route change made anywhere moves the highlight.
 */
#include "custom_navbar_state.h"

#include "di/locator.h"
#include "services/local/navigation_service.h"
#include "states/router_model.h"

CustomNavbarState::CustomNavbarState(QObject *parent)
    : QObject(parent)
    , Loggable(QStringLiteral("CustomNavbar"))
    , _navigation(getIt<NavigationService>())
{
    getCurrentIndex();
    connect(&getIt<RouterModel>(), &RouterModel::currentRouteChanged, this, &CustomNavbarState::getCurrentIndex);
}

int CustomNavbarState::indexForRoute(const QString &route)
{
    if (route == u"/search")
        return 0;
    if (route == u"/menu")
        return 2;
    // Every other route, "/" and the selectors included, lights the middle check-in tab.
    return 1;
}

void CustomNavbarState::getCurrentIndex()
{
    const QString route = _navigation.getCurrentRoute();
    log(QStringLiteral("getCurrentIndex(): ") + route);
    const int index = indexForRoute(route);
    // Only a real change is announced, so a route change between two non-tab routes stays silent.
    if (index != _currentIndex) {
        _currentIndex = index;
        Q_EMIT currentIndexChanged();
    }
}

void CustomNavbarState::onSearchPressed()
{
    log(QStringLiteral("onSearchPressed()"));
    _navigation.navigateToNamedRoute(QStringLiteral("/search"));
}

void CustomNavbarState::onCheckinPressed()
{
    log(QStringLiteral("onCheckinPressed()"));
    // Check-in asks for "/" with all previous routes removed rather than pushing it, so repeated
    // presses do not stack screens.
    _navigation.navigateToNamedRouteAndRemoveAllPreviousRoutes(QStringLiteral("/"));
}

void CustomNavbarState::onMorePressed()
{
    log(QStringLiteral("onMorePressed()"));
    _navigation.navigateToNamedRoute(QStringLiteral("/menu"));
}
