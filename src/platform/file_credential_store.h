#pragma once

#include "credential_store.h"

#include <QHash>

// The sign-in's secrets as files in one folder that only this user may enter, for a session that
// has no keyring to unlock (the kiosk session logs in automatically, so no password would open
// one, and a keyring's password prompt would face a guest). Each key is one file of its own
// (0600) in the folder (0700), written whole or not at all.
//
// The folder must belong to this user and grant nobody else anything: a folder that others may
// read, or that cannot be made, is not used; the store then keeps values in memory for this run,
// as the keyring store does. A value that cannot be read back (unreadable or not UTF-8) is
// logged, moved aside and counts as absent, so a damaged file costs a sign-in, not the start.
class FileCredentialStore : public CredentialStore
{
    Q_OBJECT
public:
    explicit FileCredentialStore(QString folder, QObject *parent = nullptr);

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<void> write(QString key, QString value) override;
    QCoro::Task<void> remove(QString key) override;
    bool isPersistent() const override { return _persistent; }

    QString folder() const { return _folder; }
    // The file a key is kept in; keys are the store's own names, anything else is refused.
    QString pathOf(const QString &key) const;
    static bool isValidKey(const QString &key);

private:
    // Makes the folder if need be and checks its owner and mode; false (after falling back to
    // memory) when it cannot be used.
    bool usable(const QString &operation);
    std::optional<QString> readFile(const QString &key);
    void fallBackToMemory(const QString &operation, const QString &reason);

    QString _folder;
    bool _persistent = true;
    bool _checked = false;
    QHash<QString, std::optional<QString>> _known;
};
