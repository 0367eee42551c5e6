#pragma once

#include "services/local/logging_service.h"

// Success and error sounds.
class FeedbackService : private Loggable
{
public:
    FeedbackService();
};
