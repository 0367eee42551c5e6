#pragma once

#include "services/local/logging_service.h"

// The stored label printer settings.
class BrotherSettingsService : private Loggable
{
public:
    BrotherSettingsService();
};
