/*
 * Wires the client card settings into the two-text model by naming the read operation, the event
 * id and name fields, and their change signals. Loading of the stored choice starts on creation.
 * The event id also answers ClientCardEventSource.
 */
#include "client_card_model.h"

ClientCardModel::ClientCardModel(QObject *parent)
    : QObject(parent)
    , TwoTextModel(QStringLiteral("ClientCardModel"), {.read = &ClientCardSettingsService::getClientCardSettings,
                                                       .id = &ClientCardSettings::eventId,
                                                       .name = &ClientCardSettings::eventName,
                                                       .idChanged = &ClientCardModel::eventIdChanged,
                                                       .nameChanged = &ClientCardModel::eventNameChanged})
{
    // The line it has always logged at creation.
    startLoading(QStringLiteral("SettingsModel()"), QStringLiteral("Failed to load client card settings"));
}
