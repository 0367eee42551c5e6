#pragma once

#include "entities/settings/agency_settings.h"
#include "services/settings/two_key_settings_service.h"

// The stored account and agency choice.
class AgencySettingsService : public TwoKeySettingsService<AgencySettings>
{
public:
    static inline const QString accountIdKey = QStringLiteral("agency_settings_account_id");
    static inline const QString agencyNameKey = QStringLiteral("agency_settings_agency_name");

    AgencySettingsService();

    // Missing keys read as empty texts.
    QCoro::Task<AgencySettings> getAgencySettings() { return read(); }
    QCoro::Task<void> setAgencySettings(AgencySettings settings) { return write(std::move(settings)); }
};
