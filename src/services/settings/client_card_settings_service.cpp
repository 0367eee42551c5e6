/*
 * Binds the event id and the event name to their store keys and log labels for the two-key base,
 * which logs reads as getClientCardSettings().
 */
#include "client_card_settings_service.h"

ClientCardSettingsService::ClientCardSettingsService()
    : TwoKeySettingsService(QStringLiteral("ClientCardSettingsService"), QStringLiteral("getClientCardSettings"),
                            {&ClientCardSettings::eventId, eventIdKey, QStringLiteral("eventId")},
                            {&ClientCardSettings::eventName, eventNameKey, QStringLiteral("eventName")})
{
}
