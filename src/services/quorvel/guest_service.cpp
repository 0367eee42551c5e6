#include "guest_service.h"

GuestService::GuestService()
    : Loggable(QStringLiteral("GuestService"))
{
}
