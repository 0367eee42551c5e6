#pragma once

#include "services/local/logging_service.h"

// The token endpoint calls.
class AuthApiService : private Loggable
{
public:
    AuthApiService();
};
