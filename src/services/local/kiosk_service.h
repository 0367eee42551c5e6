#pragma once

#include "services/local/logging_service.h"

// Carries no operations; the kiosk state lives in KioskModel.
class KioskService : private Loggable
{
public:
    KioskService();
};
