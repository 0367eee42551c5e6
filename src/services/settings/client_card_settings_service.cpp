#include "client_card_settings_service.h"

ClientCardSettingsService::ClientCardSettingsService()
    : Loggable(QStringLiteral("ClientCardSettingsService"))
{
}
