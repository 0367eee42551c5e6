#pragma once

#include "services/local/logging_service.h"

// Page counts of PDF documents.
class PdfService : private Loggable
{
public:
    PdfService();
};
