#include "client_card_model.h"

ClientCardModel::ClientCardModel(QObject *parent)
    : QObject(parent)
{
}

void ClientCardModel::setEventId(const QString &value)
{
    if (_eventId == value)
        return;
    _eventId = value;
    Q_EMIT eventIdChanged();
}

void ClientCardModel::setEventName(const QString &value)
{
    if (_eventName == value)
        return;
    _eventName = value;
    Q_EMIT eventNameChanged();
}
