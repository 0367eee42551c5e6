#pragma once

#include "services/local/logging_service.h"

// Prints PDFs on label printers.
class BrotherService : private Loggable
{
public:
    BrotherService();
};
