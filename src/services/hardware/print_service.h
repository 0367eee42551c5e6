#pragma once

#include "services/local/logging_service.h"

// Name tags and tickets fetched as PDF and printed.
class PrintService : private Loggable
{
public:
    PrintService();
};
