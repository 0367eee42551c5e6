#pragma once

#include "services/local/logging_service.h"

// The event list of the current account.
class EventService : private Loggable
{
public:
    EventService();
};
