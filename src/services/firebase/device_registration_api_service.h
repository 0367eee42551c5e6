#pragma once

#include "services/local/logging_service.h"

// Push device registration requests.
class DeviceRegistrationApiService : private Loggable
{
public:
    DeviceRegistrationApiService();
};
