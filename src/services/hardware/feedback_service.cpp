#include "feedback_service.h"

FeedbackService::FeedbackService()
    : Loggable(QStringLiteral("FeedbackService"))
{
}
