#include "check_in_api_service.h"

CheckInApiService::CheckInApiService()
    : Loggable(QStringLiteral("CheckInApiService"))
{
}
