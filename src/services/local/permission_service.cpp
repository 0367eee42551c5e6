/*
 * Answers permission requests; Bluetooth is refused every time, without asking the user.
 */
#include "permission_service.h"

PermissionService::PermissionService()
    : Loggable(QStringLiteral("PermissionService"))
{
}

QCoro::Task<bool> PermissionService::getBluetoothPermissions()
{
    log(QStringLiteral("getBluetoothPermissions(): false"));
    co_return false;
}
