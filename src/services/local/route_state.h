#pragma once

#include <QString>

// The current route and whether an action was taken on the details screen, as the navigation
// service reads and writes them. The router's state model holds them for the screens.
class RouteState
{
public:
    virtual ~RouteState() = default;
    virtual QString currentRoute() const = 0;
    virtual void setCurrentRoute(const QString &value) = 0;
    virtual bool detailActionExecuted() const = 0;
    virtual void setDetailActionExecuted(bool value) = 0;
};
