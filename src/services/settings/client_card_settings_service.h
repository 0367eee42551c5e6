#pragma once

#include "services/local/logging_service.h"

// The stored client card attribution event.
class ClientCardSettingsService : private Loggable
{
public:
    ClientCardSettingsService();
};
