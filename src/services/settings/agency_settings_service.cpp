/*
 * Binds the account id and the agency name to their own store keys and log labels, so the two-key
 * base logs reads as getAgencySettings().
 */
#include "agency_settings_service.h"

AgencySettingsService::AgencySettingsService()
    : TwoKeySettingsService(QStringLiteral("AgencySettingsService"), QStringLiteral("getAgencySettings"),
                            {&AgencySettings::accountId, accountIdKey, QStringLiteral("accountId")},
                            {&AgencySettings::agencyName, agencyNameKey, QStringLiteral("agencyName")})
{
}
