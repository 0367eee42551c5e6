#include "credential_store.h"

#include "key_value_store.h"

QCoro::Task<int> moveSecretsFromSettings(KeyValueStore &settings, CredentialStore &credentials, QStringList keys)
{
    int moved = 0;
    for (const QString &key : keys) {
        const std::optional<QString> value = settings.getString(key);
        if (!value)
            continue;
        co_await credentials.write(key, *value);
        // Removed even when the protected store fell back to memory: a secret must not stay in a
        // plain file, and losing it only means signing in again.
        settings.remove(key);
        ++moved;
    }
    co_return moved;
}
