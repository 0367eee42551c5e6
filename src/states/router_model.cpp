/*
 * Setters for the route state that return early on an unchanged value, so listeners on the two
 * signals only hear real changes.
 */
#include "router_model.h"

RouterModel::RouterModel(QObject *parent)
    : QObject(parent)
{
}

void RouterModel::setCurrentRoute(const QString &value)
{
    if (_currentRoute == value)
        return;
    _currentRoute = value;
    Q_EMIT currentRouteChanged();
}

void RouterModel::setDetailActionExecuted(bool value)
{
    if (_detailActionExecuted == value)
        return;
    _detailActionExecuted = value;
    Q_EMIT detailActionExecutedChanged();
}
