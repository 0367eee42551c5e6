#pragma once

#include "services/local/logging_service.h"

// Reads and stores the chosen theme mode.
class ThemeService : private Loggable
{
public:
    ThemeService();
};
