#pragma once

#include "services/firebase/push_token_source.h"
#include "services/local/logging_service.h"

#include <memory>
#include <qcoro/qcorotask.h>

class DeviceRegistrationApiService;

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

    // For platforms (and tests) whose push service issues a token.
    void setTokenSource(std::unique_ptr<PushTokenSource> source) { _tokenSource = std::move(source); }

private:
    std::unique_ptr<PushTokenSource> _tokenSource;
};
