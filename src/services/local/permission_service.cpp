#include "permission_service.h"

PermissionService::PermissionService()
    : Loggable(QStringLiteral("PermissionService"))
{
}
