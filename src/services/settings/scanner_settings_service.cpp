#include "scanner_settings_service.h"

ScannerSettingsService::ScannerSettingsService()
    : Loggable(QStringLiteral("ScannerSettingsService"))
{
}
