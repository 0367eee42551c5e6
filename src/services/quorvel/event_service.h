#pragma once

#include "entities/quorvel/event/event.h"
#include "services/quorvel/api_service.h"

#include <QList>

// The event list of the current account.
class EventService : private ApiService
{
public:
    EventService();

    // All events in one page, in the answer's order. Catches nothing: an unreachable server, a
    // body that is not JSON or one without an "items" list fails, as does a record of the wrong
    // shape. The status code is not examined.
    QCoro::Task<QList<Event>> getEvents(bool onlyAccountCheckin);
};
