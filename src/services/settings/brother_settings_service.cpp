#include "brother_settings_service.h"

BrotherSettingsService::BrotherSettingsService()
    : Loggable(QStringLiteral("BrotherSettingsService"))
{
}
