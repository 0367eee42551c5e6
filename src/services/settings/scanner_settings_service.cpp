#include "scanner_settings_service.h"

#include "di/locator.h"
#include "platform/key_value_store.h"

ScannerSettingsService::ScannerSettingsService()
    : Loggable(QStringLiteral("ScannerSettingsService"))
    , _store(getIt<KeyValueStore>())
{
}

QCoro::Task<ScannerSettings> ScannerSettingsService::getScannerSettings()
{
    QStringList texts;
    bool complete = true;
    for (const QString &key : ScannerSettings::storedKeys()) {
        texts.append(_store.getString(key).value_or(QString()));
        complete = complete && !texts.last().isEmpty();
    }
    log(QStringLiteral("getScannerSettings(): read: ") + texts.join(QStringLiteral(", ")));

    // All or nothing: a partly stored record is not mixed with defaults.
    if (!complete) {
        log(QStringLiteral("getScannerSettings(): incomplete, using ") + ScannerSettings::defaults().toString());
        co_return ScannerSettings::defaults();
    }

    const ScannerSettings settings = ScannerSettings::fromStoredTexts(texts);
    log(QStringLiteral("getScannerSettings(): ") + settings.toString());
    co_return settings;
}

QCoro::Task<void> ScannerSettingsService::setScannerSettings(ScannerSettings settings)
{
    log(QStringLiteral("setScannerSettings(): ") + settings.toString());
    const QStringList keys = ScannerSettings::storedKeys();
    const QStringList texts = settings.storedTexts();
    for (qsizetype i = 0; i < keys.size(); ++i)
        _store.setString(keys[i], texts[i]);
    co_return;
}
