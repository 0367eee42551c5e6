#pragma once

#include "services/local/logging_service.h"

// The stored token.
class AuthTokenService : private Loggable
{
public:
    AuthTokenService();
};
