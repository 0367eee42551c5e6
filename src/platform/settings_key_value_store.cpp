/*
 * Keeps key-value settings in an INI file through QSettings, with a QHash copy that answers all
 * reads. Each setter or remove updates the hash and QSettings together and then schedules one
 * zero-delay sync, so a burst of writes in one event-loop turn reaches the file once. The
 * destructor syncs whatever is still pending. A file that cannot be read at construction is
 * renamed aside, and the store starts empty.
 */
#include "settings_key_value_store.h"

#include "platform/log_sink.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTimer>

namespace {
const QString tag = QStringLiteral("SettingsKeyValueStore");

QString resolvePath(const QString &filePath)
{
    return filePath.isEmpty() ? SettingsKeyValueStore::defaultFilePath() : filePath;
}
} // namespace

SettingsKeyValueStore::SettingsKeyValueStore(const QString &filePath)
    : _settings(resolvePath(filePath), QSettings::IniFormat)
{
    // The directory is created up front so that the first sync can create the file in it.
    QDir().mkpath(QFileInfo(_settings.fileName()).absolutePath());
    if (_settings.status() != QSettings::NoError) {
        // The first write would replace the file; keep what it held for whoever repairs it.
        const QString path = _settings.fileName();
        const QString aside = path + QStringLiteral(".unreadable-")
            + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
        // The seconds-resolution timestamp keeps copies set aside on different starts apart; when
        // the rename fails, the log says so and the file stays in place.
        const bool moved = QFile::rename(path, aside);
        // clear() empties QSettings so that nothing read from the broken file is written back on
        // the first sync.
        _settings.clear();
        sinkLog(LogLevel::Error, tag, QStringLiteral("SettingsKeyValueStore(): Error: cannot read ") + path
                                          + (moved ? QStringLiteral(", moved it to ") + aside : QStringLiteral(", could not move it aside"))
                                          + QStringLiteral("; starting with empty settings"));
        return;
    }
    for (const QString &key : _settings.allKeys())
        _values.insert(key, _settings.value(key));
}

SettingsKeyValueStore::~SettingsKeyValueStore()
{
    sync();
}

QString SettingsKeyValueStore::defaultFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/quorvel-checkin/settings.ini");
}

QString SettingsKeyValueStore::filePath() const
{
    return _settings.fileName();
}

bool SettingsKeyValueStore::contains(const QString &key) const
{
    return _values.contains(key);
}

std::optional<QString> SettingsKeyValueStore::getString(const QString &key) const
{
    auto it = _values.constFind(key);
    if (it == _values.constEnd())
        return std::nullopt;
    return it->toString();
}

std::optional<qint64> SettingsKeyValueStore::getInt(const QString &key) const
{
    auto it = _values.constFind(key);
    if (it == _values.constEnd())
        return std::nullopt;
    bool ok = false;
    // The value is parsed from its text, so both an int stored by setInt and a numeric string read
    // from the file work: "12" gives 12, while "12a" gives no value and an error line.
    const qint64 value = it->toString().toLongLong(&ok);
    if (!ok) {
        sinkLog(LogLevel::Error, tag, QStringLiteral("getInt(): Error: value of '") + key
                                          + QStringLiteral("' is not an integer, ignoring it"));
        return std::nullopt;
    }
    return value;
}

void SettingsKeyValueStore::setString(const QString &key, const QString &value)
{
    _values.insert(key, value);
    _settings.setValue(key, value);
    scheduleSync();
}

void SettingsKeyValueStore::setInt(const QString &key, qint64 value)
{
    _values.insert(key, value);
    _settings.setValue(key, value);
    scheduleSync();
}

void SettingsKeyValueStore::remove(const QString &key)
{
    _values.remove(key);
    _settings.remove(key);
    scheduleSync();
}

QStringList SettingsKeyValueStore::keys() const
{
    return _values.keys();
}

bool SettingsKeyValueStore::sync()
{
    // The flag is cleared first, so any write after this sync, including a direct call, schedules
    // a new one.
    _syncScheduled = false;
    _settings.sync();
    if (_settings.status() != QSettings::NoError) {
        sinkLog(LogLevel::Error, tag, QStringLiteral("sync(): Error: cannot write ") + _settings.fileName()
                                          + QStringLiteral(", changes are kept in memory for this run"));
        return false;
    }
    return true;
}

void SettingsKeyValueStore::scheduleSync()
{
    if (_syncScheduled)
        return;
    _syncScheduled = true;
    QTimer::singleShot(0, this, [this] { sync(); });
}
