#pragma once

#include "services/quorvel/client_card_event_source.h"
#include "services/settings/client_card_settings_service.h"
#include "states/two_text_model.h"

#include <QObject>
#include <QString>

// The event to which guests identified by a client card are attributed. Loads the stored choice
// when created; the setters change memory only (callers that must persist call
// ClientCardSettingsService themselves).
class ClientCardModel : public QObject, public TwoTextModel<ClientCardModel, ClientCardSettingsService>, public ClientCardEventSource
{
    Q_OBJECT
    Q_PROPERTY(QString eventId READ eventId WRITE setEventId NOTIFY eventIdChanged)
    Q_PROPERTY(QString eventName READ eventName WRITE setEventName NOTIFY eventNameChanged)
public:
    explicit ClientCardModel(QObject *parent = nullptr);

    QString eventId() const { return id(); }
    void setEventId(const QString &value) { setId(value); }
    QString eventName() const { return name(); }
    void setEventName(const QString &value) { setName(value); }

    QString clientCardEventId() const override { return eventId(); }

Q_SIGNALS:
    void eventIdChanged();
    void eventNameChanged();
};
