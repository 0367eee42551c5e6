#include "client_card_settings_service.h"

#include "di/locator.h"
#include "platform/key_value_store.h"

ClientCardSettingsService::ClientCardSettingsService()
    : Loggable(QStringLiteral("ClientCardSettingsService"))
    , _store(getIt<KeyValueStore>())
{
}

QCoro::Task<ClientCardSettings> ClientCardSettingsService::getClientCardSettings()
{
    ClientCardSettings settings{_store.getString(eventIdKey).value_or(QString()),
                                _store.getString(eventNameKey).value_or(QString())};
    log(QStringLiteral("getClientCardSettings(): eventId: ") + settings.eventId);
    log(QStringLiteral("getClientCardSettings(): eventName: ") + settings.eventName);
    co_return settings;
}

QCoro::Task<void> ClientCardSettingsService::setClientCardSettings(ClientCardSettings settings)
{
    _store.setString(eventIdKey, settings.eventId);
    _store.setString(eventNameKey, settings.eventName);
    co_return;
}
