#pragma once

#include "services/local/logging_service.h"

// The check-in requests to the server.
class CheckInApiService : private Loggable
{
public:
    CheckInApiService();
};
