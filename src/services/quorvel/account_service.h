#pragma once

#include "services/local/logging_service.h"

// Account list and selection.
class AccountService : private Loggable
{
public:
    AccountService();
};
