#include "event_service.h"

EventService::EventService()
    : Loggable(QStringLiteral("EventService"))
{
}
