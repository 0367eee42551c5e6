#include "device_registration_api_service.h"

DeviceRegistrationApiService::DeviceRegistrationApiService()
    : Loggable(QStringLiteral("DeviceRegistrationApiService"))
{
}
