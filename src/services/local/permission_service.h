#pragma once

#include "services/local/logging_service.h"

#include <qcoro/qcorotask.h>

// Platform permission requests.
class PermissionService : private Loggable
{
public:
    PermissionService();

    // Whether the station may use Bluetooth. The desktop has no runtime permission to ask for and
    // no Bluetooth printer support, so the answer is false at once, without asking the user.
    QCoro::Task<bool> getBluetoothPermissions();
};
