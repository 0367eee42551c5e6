#pragma once

#include "services/local/logging_service.h"

// Addresses of name tag documents.
class NameTagService : private Loggable
{
public:
    NameTagService();
};
