/*
 * Declares the service that keeps the client card attribution event as an id and a name under two
 * store keys. It offers typed read and write wrappers over the two-key base.
 */
#pragma once

#include "entities/settings/client_card_settings.h"
#include "services/settings/two_key_settings_service.h"

// The stored client card attribution event.
class ClientCardSettingsService : public TwoKeySettingsService<ClientCardSettings>
{
public:
    static inline const QString eventIdKey = QStringLiteral("client_card_guest_attribution_event_id");
    // The name key has a different prefix from the id key. Changing either string would leave the
    // choices already stored under the old key unread.
    static inline const QString eventNameKey = QStringLiteral("scanner_guest_attribution_event_name");

    ClientCardSettingsService();

    // Missing keys read as empty texts.
    QCoro::Task<ClientCardSettings> getClientCardSettings() { return read(); }
    QCoro::Task<void> setClientCardSettings(ClientCardSettings settings) { return write(std::move(settings)); }
};
