#pragma once

#include "services/local/logging_service.h"

// The stored check-in settings.
class ScannerSettingsService : private Loggable
{
public:
    ScannerSettingsService();
};
