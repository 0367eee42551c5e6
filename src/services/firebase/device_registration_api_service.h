#pragma once

#include "services/quorvel/api_service.h"

// Push device registration requests.
class DeviceRegistrationApiService : private ApiService
{
public:
    DeviceRegistrationApiService();

    // DELETE "push/firebase/devices" with {"token": device token}; the raw answer. The device
    // token is sent, never logged.
    QCoro::Task<HttpResponse> sendDeviceUnregistrationRequest(QString deviceToken);
};
