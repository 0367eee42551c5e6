#include "localization_service.h"

LocalizationService::LocalizationService()
    : Loggable(QStringLiteral("LocalizationService"))
{
}
