#include "print_settings_service.h"

PrintSettingsService::PrintSettingsService()
    : Loggable(QStringLiteral("PrintSettingsService"))
{
}
