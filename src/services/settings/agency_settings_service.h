#pragma once

#include "entities/settings/agency_settings.h"
#include "services/local/logging_service.h"

#include <qcoro/qcorotask.h>

class KeyValueStore;

// The stored account and agency choice.
class AgencySettingsService : private Loggable
{
public:
    static inline const QString accountIdKey = QStringLiteral("agency_settings_account_id");
    static inline const QString agencyNameKey = QStringLiteral("agency_settings_agency_name");

    AgencySettingsService();

    // Missing keys read as empty texts.
    QCoro::Task<AgencySettings> getAgencySettings();
    QCoro::Task<void> setAgencySettings(AgencySettings settings);

private:
    KeyValueStore &_store;
};
