#include "brother_service.h"

BrotherService::BrotherService()
    : Loggable(QStringLiteral("BrotherService"))
{
}
