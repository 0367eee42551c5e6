#pragma once

#include "services/local/logging_service.h"

// Short notices at the top of the screen.
class SnackbarService : private Loggable
{
public:
    SnackbarService();
};
