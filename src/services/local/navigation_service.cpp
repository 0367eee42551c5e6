/*
 * Passes navigation requests to the navigator the router attaches, and retries them while none is
 * attached. Each public request first emits its signal, then calls a matching ...WithRetry method.
 * That method either acts on the navigator and resets the shared counter, or schedules itself
 * again through retry. RouteState supplies the current route and the details-screen flag.
 */
#include "navigation_service.h"

#include "di/locator.h"
#include "services/local/route_state.h"

#include <QTimer>

NavigationService::NavigationService()
    : Loggable(QStringLiteral("NavigationService"))
    , _route(getIt<RouteState>())
{
}

void NavigationService::attachNavigator(Navigator *navigator)
{
    _navigator = navigator;
}

void NavigationService::detachNavigator(Navigator *navigator)
{
    // Only the navigator now attached is removed, so a late detach from an older navigator leaves
    // a newer one in place.
    if (_navigator == navigator)
        _navigator = nullptr;
}

void NavigationService::retry(std::function<void()> again)
{
    if (_retryCounter >= maxRetries)
        return;
    ++_retryCounter;
    // The timer is bound to this service, so a pending retry dies with it. With no navigator the
    // request is tried once and then five more times at 200 ms steps. The counter then stays at 5,
    // so later requests get no retries until one succeeds.
    QTimer::singleShot(retryDelayMs, this, std::move(again));
}

void NavigationService::navigateToNamedRoute(const QString &route, const std::optional<QString> &argument)
{
    // The signal fires once per request; retries call pushWithRetry and do not fire it again.
    Q_EMIT pushRequested(route, argument.value_or(QString()), argument.has_value());
    pushWithRetry(route, argument);
}

void NavigationService::pushWithRetry(const QString &route, const std::optional<QString> &argument)
{
    log(QStringLiteral("navigateToNamedRoute(): ") + route);
    if (!_navigator) {
        logError(QStringLiteral("navigatnavigateToNamedRouteeToUrl(): Error: NavigatorState is null"));
        retry([this, route, argument] { pushWithRetry(route, argument); });
        return;
    }
    _retryCounter = 0;
    _navigator->pushRoute(route, argument ? QVariant(*argument) : QVariant());
}

void NavigationService::navigateToNamedRouteAndRemoveAllPreviousRoutes(const QString &route)
{
    Q_EMIT replaceAllRequested(route);
    replaceAllWithRetry(route);
}

void NavigationService::replaceAllWithRetry(const QString &route)
{
    log(QStringLiteral("navigateToNamedRouteAndRemoveAllPreviousRoutes(): ") + route);
    // Asks only while a navigator exists; without one the request takes the retry path and asks on
    // a later try.
    if (_route.currentRoute() == u"/details" && !_route.detailActionExecuted() && _navigator) {
        _showConfirmDialogue([this, route] {
            // Setting the flag first lets the repeated call skip the dialogue and replace the
            // routes.
            _route.setDetailActionExecuted(true);
            replaceAllWithRetry(route);
        });
        return;
    }
    if (!_navigator) {
        logError(QStringLiteral("navigateToNamedRouteAndRemoveAllPreviousRoutes(): Error: NavigatorState is null"));
        retry([this, route] { replaceAllWithRetry(route); });
        return;
    }
    _retryCounter = 0;
    _navigator->replaceAllRoutes(route);
}

void NavigationService::navigateBack()
{
    Q_EMIT backRequested();
    backWithRetry();
}

void NavigationService::backWithRetry()
{
    log(QStringLiteral("navigateBack()"));
    if (!_navigator) {
        // Info level: going back with nothing on screen is harmless.
        log(QStringLiteral("navigateBack(): Error: NavigatorState is null"));
        retry([this] { backWithRetry(); });
        return;
    }
    _retryCounter = 0;
    if (_navigator->canPop()) {
        _navigator->popRoute();
        // Popping clears the stored route; starting over at "/" leaves it untouched.
        _route.setCurrentRoute(QString());
    } else {
        _navigator->replaceAllRoutes(QStringLiteral("/"));
    }
}

void NavigationService::_showConfirmDialogue(std::function<void()> onConfirm)
{
    _navigator->showConfirmDialogue(std::move(onConfirm));
}

QString NavigationService::getCurrentRoute()
{
    log(QStringLiteral("getCurrentRoute()"));
    return _route.currentRoute();
}
