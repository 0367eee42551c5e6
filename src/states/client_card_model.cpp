#include "client_card_model.h"

#include "di/locator.h"
#include "base/exceptions.h"
#include "services/settings/client_card_settings_service.h"

ClientCardModel::ClientCardModel(QObject *parent)
    : QObject(parent)
    , Loggable(QStringLiteral("ClientCardModel"))
{
    log(QStringLiteral("SettingsModel()"));
    // Not waited for: until it ends the model shows empty texts.
    initValues();
}

QCoro::Task<void> ClientCardModel::initValues()
{
    log(QStringLiteral("initValues()"));
    try {
        const ClientCardSettings settings = co_await getIt<ClientCardSettingsService>().getClientCardSettings();
        _eventId = settings.eventId;
        _eventName = settings.eventName;
        log(QStringLiteral("initValues(): name: ") + _eventName);
        Q_EMIT eventIdChanged();
        Q_EMIT eventNameChanged();
    } catch (const std::exception &e) {
        // Started without a waiter: a failure would otherwise vanish without a trace.
        logError(QStringLiteral("initValues(): Error: Failed to load client card settings"));
        logError(QStringLiteral("initValues(): Ex: ") + exceptionText(e));
    }
}

void ClientCardModel::setEventId(const QString &value)
{
    _eventId = value;
    Q_EMIT eventIdChanged();
}

void ClientCardModel::setEventName(const QString &value)
{
    _eventName = value;
    Q_EMIT eventNameChanged();
}
