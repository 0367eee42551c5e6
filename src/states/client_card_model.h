#pragma once

#include <QObject>
#include <QString>

// The event to which guests identified by a client card are attributed.
class ClientCardModel : public QObject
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
Q_SIGNALS:
    void eventIdChanged();
    void eventNameChanged();

private:
    QString _eventId;
    QString _eventName;
};
