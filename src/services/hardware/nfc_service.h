#pragma once

#include "services/local/logging_service.h"

// Writes a guest's identifier to an NFC card where the platform has NFC.
class NfcService : private Loggable
{
public:
    NfcService();
};
