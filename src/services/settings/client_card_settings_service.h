#pragma once

#include "entities/settings/client_card_settings.h"
#include "services/local/logging_service.h"

#include <qcoro/qcorotask.h>

class KeyValueStore;

// The stored client card attribution event.
class ClientCardSettingsService : private Loggable
{
public:
    static inline const QString eventIdKey = QStringLiteral("client_card_guest_attribution_event_id");
    static inline const QString eventNameKey = QStringLiteral("scanner_guest_attribution_event_name");

    ClientCardSettingsService();

    // Missing keys read as empty texts.
    QCoro::Task<ClientCardSettings> getClientCardSettings();
    QCoro::Task<void> setClientCardSettings(ClientCardSettings settings);

private:
    KeyValueStore &_store;
};
