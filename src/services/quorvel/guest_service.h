#pragma once

#include "services/local/logging_service.h"

// Guest search on the server.
class GuestService : private Loggable
{
public:
    GuestService();
};
