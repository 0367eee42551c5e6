#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// The per-user settings store of texts and integers. Every change is visible to the next read at
// once; reaching the disk happens afterwards and is never waited for by callers.
class KeyValueStore
{
public:
    virtual ~KeyValueStore() = default;

    virtual bool contains(const QString &key) const = 0;
    // Absent keys give std::nullopt. An integer read of a value that is not an integer is logged
    // and treated as absent, so a damaged settings file falls back to the caller's default.
    virtual std::optional<QString> getString(const QString &key) const = 0;
    virtual std::optional<qint64> getInt(const QString &key) const = 0;
    virtual void setString(const QString &key, const QString &value) = 0;
    virtual void setInt(const QString &key, qint64 value) = 0;
    virtual void remove(const QString &key) = 0;
    virtual QStringList keys() const = 0;
};
