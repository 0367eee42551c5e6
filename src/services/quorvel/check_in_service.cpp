#include "check_in_service.h"

CheckInService::CheckInService()
    : Loggable(QStringLiteral("CheckInService"))
{
}
