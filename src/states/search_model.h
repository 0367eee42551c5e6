#pragma once

#include <QObject>
#include <QString>

// The event the guest search looks in and the last search text; memory only. Every set
// notifies, also when the value stays the same.
class SearchModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString eventId READ eventId WRITE setEventId NOTIFY eventIdChanged)
    Q_PROPERTY(QString eventName READ eventName WRITE setEventName NOTIFY eventNameChanged)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
public:
    explicit SearchModel(QObject *parent = nullptr);

    QString eventId() const { return _eventId; }
    void setEventId(const QString &value);
    QString eventName() const { return _eventName; }
    void setEventName(const QString &value);
    QString searchText() const { return _searchText; }
    void setSearchText(const QString &value);
Q_SIGNALS:
    void eventIdChanged();
    void eventNameChanged();
    void searchTextChanged();

private:
    QString _eventId;
    QString _eventName;
    QString _searchText;
};
