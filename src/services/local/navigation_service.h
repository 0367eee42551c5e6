#pragma once

#include "services/local/logging_service.h"

#include <QObject>
#include <optional>

// The one way services and screens change the screen. The router attaches its navigator by
// listening to these requests; until then they reach nothing.
class NavigationService : public QObject, private Loggable
{
    Q_OBJECT
public:
    NavigationService();

    // Puts the route's screen on top; the argument is the route's text argument, if any.
    void navigateToNamedRoute(const QString &route, const std::optional<QString> &argument = std::nullopt);
    // Shows the route's screen as the only screen of the history.
    void navigateToNamedRouteAndRemoveAllPreviousRoutes(const QString &route);
    // Removes the top screen, or starts over at "/" when there is only one.
    void navigateBack();
    QString getCurrentRoute();

Q_SIGNALS:
    void pushRequested(const QString &route, const QString &argument, bool hasArgument);
    void replaceAllRequested(const QString &route);
    void backRequested();
};
