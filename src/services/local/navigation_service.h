#pragma once

#include "services/local/logging_service.h"

// The one way services and screens change the screen.
class NavigationService : private Loggable
{
public:
    NavigationService();
};
