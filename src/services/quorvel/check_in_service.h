#pragma once

#include "services/local/logging_service.h"

// The check-in decision for a resolved party.
class CheckInService : private Loggable
{
public:
    CheckInService();
};
