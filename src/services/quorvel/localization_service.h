#pragma once

#include "services/local/logging_service.h"

// Translation tables from the server and their cache.
class LocalizationService : private Loggable
{
public:
    LocalizationService();
};
