#pragma once

#include "key_value_store.h"

#include <QHash>
#include <QObject>
#include <QSettings>
#include <QVariant>

// The desktop store: an INI file under the XDG config directory ("quorvel-checkin/settings.ini"),
// mirrored in memory. Writes go to memory at once; the file is written on the next turn of the
// event loop (several writes in a row become one) and when the store is destroyed.
class SettingsKeyValueStore : public QObject, public KeyValueStore
{
    Q_OBJECT
public:
    // An empty path uses the standard location.
    explicit SettingsKeyValueStore(const QString &filePath = {});
    ~SettingsKeyValueStore() override;

    static QString defaultFilePath();
    QString filePath() const;

    bool contains(const QString &key) const override;
    std::optional<QString> getString(const QString &key) const override;
    std::optional<qint64> getInt(const QString &key) const override;
    void setString(const QString &key, const QString &value) override;
    void setInt(const QString &key, qint64 value) override;
    void remove(const QString &key) override;
    QStringList keys() const override;

    // Writes pending changes to the file now; false (and an error line) when the file cannot be written.
    bool sync();

private:
    void scheduleSync();

    QSettings _settings;
    QHash<QString, QVariant> _values;
    bool _syncScheduled = false;
};
