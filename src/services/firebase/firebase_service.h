#pragma once

#include "services/local/logging_service.h"

#include <qcoro/qcorotask.h>

class DeviceRegistrationApiService;
class PushTokenSource;
class ScannerSettingsService;

// Switches push notifications on and off. Only Android and iOS issue a device token; on the
// desktop both operations write their trace lines and send nothing. Neither catches failures.
class FirebaseService : private Loggable
{
public:
    FirebaseService();

    QCoro::Task<void> initNotifications();
    // With a device token: withdraws it on the server and stores the notification mode as
    // disabled. Without one nothing is sent and the settings are not touched.
    QCoro::Task<void> disableNotifications();

private:
    PushTokenSource &_tokenSource;
    DeviceRegistrationApiService &_registration;
    ScannerSettingsService &_settings;
};
