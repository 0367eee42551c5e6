#pragma once

#include "services/local/logging_service.h"

// Addresses of ticket documents.
class TicketService : private Loggable
{
public:
    TicketService();
};
