#pragma once

#include "services/local/logging_service.h"

// The stored account and agency choice.
class AgencySettingsService : private Loggable
{
public:
    AgencySettingsService();
};
