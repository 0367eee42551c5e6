#pragma once

#include "platform/key_value_store.h"

#include <QHash>
#include <QVariant>

// The settings store in memory, for tests. Values keep their kind: an integer read of a text that
// is not a number is absent, as in the desktop store.
class MemoryKeyValueStore : public KeyValueStore
{
public:
    bool contains(const QString &key) const override { return _values.contains(key); }
    std::optional<QString> getString(const QString &key) const override
    {
        if (!_values.contains(key))
            return std::nullopt;
        return _values.value(key).toString();
    }
    std::optional<qint64> getInt(const QString &key) const override
    {
        if (!_values.contains(key))
            return std::nullopt;
        bool ok = false;
        const qint64 value = _values.value(key).toString().toLongLong(&ok);
        return ok ? std::optional<qint64>(value) : std::nullopt;
    }
    void setString(const QString &key, const QString &value) override { _values.insert(key, value); ++writes; }
    void setInt(const QString &key, qint64 value) override { _values.insert(key, value); ++writes; }
    void remove(const QString &key) override { _values.remove(key); ++writes; }
    QStringList keys() const override { return _values.keys(); }

    int writes = 0;

private:
    QHash<QString, QVariant> _values;
};
