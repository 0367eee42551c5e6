/*
 * Keeps the check-in settings as one text per key, in the order ScannerSettings::storedKeys()
 * gives. getScannerSettings and setScannerSettings handle the whole record: a read falls back to
 * the defaults unless every key holds a text. getStoredTexts and setStoredText work field by field
 * for a settings screen, so damaged texts are reported by key and one choice is written without
 * disturbing the others.
 */
#include "scanner_settings_service.h"

#include "base/exceptions.h"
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
        // complete turns false at the first empty text and stays false. The loop still reads every
        // key, so the log shows them all.
        complete = complete && !texts.last().isEmpty();
    }
    log(QStringLiteral("getScannerSettings(): read: ") + texts.join(QStringLiteral(", ")));

    // All or nothing: a partly stored record is not mixed with defaults.
    if (!complete) {
        log(QStringLiteral("getScannerSettings(): incomplete, using ") + ScannerSettings::defaults().toString());
        co_return ScannerSettings::defaults();
    }

    // Reached only when every text is non-empty. A text naming no enum value throws here instead
    // of yielding defaults.
    const ScannerSettings settings = ScannerSettings::fromStoredTexts(texts);
    log(QStringLiteral("getScannerSettings(): ") + settings.toString());
    co_return settings;
}

QCoro::Task<void> ScannerSettingsService::setScannerSettings(ScannerSettings settings)
{
    log(QStringLiteral("setScannerSettings(): ") + settings.toString());
    const QStringList keys = ScannerSettings::storedKeys();
    const QStringList texts = settings.storedTexts();
    // storedTexts() is expected to give one text per key in the same order; the shared index pairs
    // them.
    for (qsizetype i = 0; i < keys.size(); ++i)
        _store.setString(keys[i], texts[i]);
    co_return;
}

QCoro::Task<ScannerSettingsService::StoredTexts> ScannerSettingsService::getStoredTexts()
{
    StoredTexts result;
    const QStringList keys = ScannerSettings::storedKeys();
    const QStringList defaults = ScannerSettings::defaults().storedTexts();
    for (qsizetype i = 0; i < keys.size(); ++i) {
        const QString text = _store.getString(keys[i]).value_or(QString());
        // A missing or empty text shows the default's text at that index without writing it, so
        // the store is unchanged.
        if (text.isEmpty()) {
            result.texts.append(defaults[i]);
        } else if (ScannerSettings::readsAs(keys[i], text)) {
            result.texts.append(text);
        } else {
            // The empty slot keeps texts at one entry per key, so indices still match
            // storedKeys().
            result.texts.append(QString());
            result.damagedKeys.append(keys[i]);
        }
    }
    if (!result.damagedKeys.isEmpty())
        log(QStringLiteral("getStoredTexts(): damaged: ") + result.damagedKeys.join(QStringLiteral(", ")));
    co_return result;
}

QCoro::Task<void> ScannerSettingsService::setStoredText(QString key, QString text)
{
    const QStringList keys = ScannerSettings::storedKeys();
    // Both the key and the text are checked before anything is written, so a refused call leaves
    // the store as it was.
    if (!keys.contains(key) || !ScannerSettings::readsAs(key, text))
        throw StationException(QStringLiteral("No check-in setting %1 = \"%2\"").arg(key, text));
    log(QStringLiteral("setStoredText(): ") + key + QStringLiteral(": ") + text);
    const QStringList defaults = ScannerSettings::defaults().storedTexts();
    // Example with six keys where only the second was ever stored: setting the fourth writes it
    // and fills the four empty keys with defaults. The second, and any damaged non-empty text,
    // stays as stored, and a later getScannerSettings finds every key filled.
    for (qsizetype i = 0; i < keys.size(); ++i) {
        if (keys[i] == key)
            _store.setString(key, text);
        else if (_store.getString(keys[i]).value_or(QString()).isEmpty())
            _store.setString(keys[i], defaults[i]);
    }
    co_return;
}
