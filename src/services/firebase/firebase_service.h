#pragma once

#include "services/local/logging_service.h"

// Push messaging; no device token exists on the desktop.
class FirebaseService : private Loggable
{
public:
    FirebaseService();
};
