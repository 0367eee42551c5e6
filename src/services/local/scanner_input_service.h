#pragma once

#include "services/local/logging_service.h"

// Reads person markers out of scanned text.
class ScannerInputService : private Loggable
{
public:
    ScannerInputService();
};
