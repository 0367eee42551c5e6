#pragma once

#include "services/local/logging_service.h"

// Runs one scanned text through the check-in pipeline.
class ScannerService : private Loggable
{
public:
    ScannerService();
};
