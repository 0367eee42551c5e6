#pragma once

#include "services/local/logging_service.h"

// The stored silent printer choice.
class PrintSettingsService : private Loggable
{
public:
    PrintSettingsService();
};
