#include "agency_settings_service.h"

AgencySettingsService::AgencySettingsService()
    : Loggable(QStringLiteral("AgencySettingsService"))
{
}
