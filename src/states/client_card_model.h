#pragma once

#include "services/local/logging_service.h"

#include <QObject>
#include <QString>
#include <qcoro/qcorotask.h>

// The event to which guests identified by a client card are attributed. Loads the stored choice
// when created; the setters change memory only (callers that must persist call
// ClientCardSettingsService themselves).
class ClientCardModel : public QObject, private Loggable
{
    Q_OBJECT
    Q_PROPERTY(QString eventId READ eventId WRITE setEventId NOTIFY eventIdChanged)
    Q_PROPERTY(QString eventName READ eventName WRITE setEventName NOTIFY eventNameChanged)
public:
    explicit ClientCardModel(QObject *parent = nullptr);

    QString eventId() const { return _eventId; }
    void setEventId(const QString &value);
    QString eventName() const { return _eventName; }
    void setEventName(const QString &value);

    QCoro::Task<void> initValues();

Q_SIGNALS:
    void eventIdChanged();
    void eventNameChanged();

private:
    QString _eventId;
    QString _eventName;
};
