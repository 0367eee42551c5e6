#include "navigation_service.h"

NavigationService::NavigationService()
    : Loggable(QStringLiteral("NavigationService"))
{
}
