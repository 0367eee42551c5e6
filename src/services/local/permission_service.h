#pragma once

#include "services/local/logging_service.h"

// Platform permission requests.
class PermissionService : private Loggable
{
public:
    PermissionService();
};
