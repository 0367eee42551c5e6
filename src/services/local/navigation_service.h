#pragma once

#include "services/local/logging_service.h"

#include <QObject>
#include <QVariant>
#include <functional>
#include <optional>

// The screen stack as the navigation service sees it. The router attaches its navigator while
// one exists (navigatorKey); while none is attached, requests reach nothing and are retried.
class Navigator
{
public:
    virtual ~Navigator() = default;
    virtual void pushRoute(const QString &route, const QVariant &argument) = 0;
    virtual void replaceAllRoutes(const QString &route) = 0;
    // Whether there is a screen below the top one.
    virtual bool canPop() const = 0;
    virtual void popRoute() = 0;
    // The "leave without any action?" dialogue; runs onConfirm after "DIALOG.YES".
    virtual void showConfirmDialogue(std::function<void()> onConfirm) = 0;
};

// The one way services and screens change the screen. Every call is announced by its request
// signal; the attached navigator carries it out. Without a navigator a request is tried again
// 200 ms later, at most 5 times in all (one counter shared by every request).
class RouteState;

class NavigationService : public QObject, private Loggable
{
    Q_OBJECT
public:
    static constexpr int maxRetries = 5;
    static constexpr int retryDelayMs = 200;

    NavigationService();

    // Puts the route's screen on top; the argument is the route's text argument, if any.
    void navigateToNamedRoute(const QString &route, const std::optional<QString> &argument = std::nullopt);
    // Shows the route's screen as the only screen of the history. Leaving "/details" before any
    // action there asks first.
    void navigateToNamedRouteAndRemoveAllPreviousRoutes(const QString &route);
    // Removes the top screen, or starts over at "/" when there is only one.
    void navigateBack();
    QString getCurrentRoute();

    // The navigator key: the router attaches its navigator while it has one.
    void attachNavigator(Navigator *navigator);
    void detachNavigator(Navigator *navigator);
    Navigator *navigator() const { return _navigator; }
    int retryCounter() const { return _retryCounter; }

Q_SIGNALS:
    void pushRequested(const QString &route, const QString &argument, bool hasArgument);
    void replaceAllRequested(const QString &route);
    void backRequested();

private:
    void pushWithRetry(const QString &route, const std::optional<QString> &argument);
    void replaceAllWithRetry(const QString &route);
    void backWithRetry();
    // Schedules the retry unless the counter is used up; the counter is not reset then.
    void retry(std::function<void()> again);
    void _showConfirmDialogue(std::function<void()> onConfirm);

    RouteState &_route;
    Navigator *_navigator = nullptr;
    int _retryCounter = 0;
};
