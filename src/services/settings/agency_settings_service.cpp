#include "agency_settings_service.h"

#include "di/locator.h"
#include "platform/key_value_store.h"

AgencySettingsService::AgencySettingsService()
    : Loggable(QStringLiteral("AgencySettingsService"))
    , _store(getIt<KeyValueStore>())
{
}

QCoro::Task<AgencySettings> AgencySettingsService::getAgencySettings()
{
    AgencySettings settings{_store.getString(accountIdKey).value_or(QString()),
                            _store.getString(agencyNameKey).value_or(QString())};
    log(QStringLiteral("getAgencySettings(): accountId: ") + settings.accountId);
    log(QStringLiteral("getAgencySettings(): agencyName: ") + settings.agencyName);
    co_return settings;
}

QCoro::Task<void> AgencySettingsService::setAgencySettings(AgencySettings settings)
{
    _store.setString(accountIdKey, settings.accountId);
    _store.setString(agencyNameKey, settings.agencyName);
    co_return;
}
