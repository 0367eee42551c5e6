#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>
#include <optional>

class KeyValueStore;

// The protected per-user store for the sign-in's secrets (the two token texts). Reads of an
// absent key give std::nullopt. When the platform's protected storage is not usable the store
// keeps values in memory for this run only, never in a file, and emits persistenceUnavailable
// once so the user can be told that the sign-in will not survive a restart.
class CredentialStore : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    virtual QCoro::Task<void> write(QString key, QString value) = 0;
    virtual QCoro::Task<void> remove(QString key) = 0;
    // False once the store has fallen back to memory.
    virtual bool isPersistent() const = 0;

Q_SIGNALS:
    void persistenceUnavailable(const QString &reason);
};

// Secrets that an earlier installation left in the plain settings store are moved into the
// protected store and removed from the settings, so the settings file holds no secret any more.
// Returns the number of keys moved.
QCoro::Task<int> moveSecretsFromSettings(KeyValueStore &settings, CredentialStore &credentials, QStringList keys);
