#pragma once

#include "services/local/logging_service.h"

// Sign-in, sign-out, token validity and the sign-in event.
class AuthService : private Loggable
{
public:
    AuthService();
};
