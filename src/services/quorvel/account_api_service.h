#pragma once

#include "services/local/logging_service.h"

// The account requests to the server.
class AccountApiService : private Loggable
{
public:
    AccountApiService();
};
