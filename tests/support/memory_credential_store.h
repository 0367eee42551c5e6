#pragma once

#include "platform/credential_store.h"

#include <QHash>

// The credential store in memory, for tests. setUnavailable(true) makes it behave like a desktop
// without a Secret Service: values still live for the run, and persistenceUnavailable is emitted once.
class MemoryCredentialStore : public CredentialStore
{
    Q_OBJECT
public:
    using CredentialStore::CredentialStore;

    QCoro::Task<std::optional<QString>> read(QString key) override
    {
        ++reads;
        if (_values.contains(key))
            co_return _values.value(key);
        co_return std::nullopt;
    }
    QCoro::Task<void> write(QString key, QString value) override
    {
        _values.insert(key, value);
        reportUnavailable();
        co_return;
    }
    QCoro::Task<void> remove(QString key) override
    {
        _values.remove(key);
        co_return;
    }
    bool isPersistent() const override { return !_unavailable; }

    void setUnavailable(bool unavailable) { _unavailable = unavailable; }
    QHash<QString, QString> values() const { return _values; }
    int reads = 0;

private:
    void reportUnavailable()
    {
        if (_unavailable && !_reported) {
            _reported = true;
            Q_EMIT persistenceUnavailable(QStringLiteral("test: no protected storage"));
        }
    }

    QHash<QString, QString> _values;
    bool _unavailable = false;
    bool _reported = false;
};
