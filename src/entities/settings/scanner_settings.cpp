/*
 * Turns the scanner settings record into stored keys and texts and back by walking the
 * scannerSettingsChoices table with forEachScannerSettingsChoice. Position i of the keys and texts
 * always belongs to row i of the table. Reading goes through enumFromStoredText, so a text that
 * names no value of its enumeration throws StationException.
 */
#include "scanner_settings.h"

QStringList ScannerSettings::storedKeys()
{
    QStringList keys;
    forEachScannerSettingsChoice([&](const auto &row, std::size_t) { keys.append(QString::fromLatin1(row.key)); });
    return keys;
}

QStringList ScannerSettings::storedTexts() const
{
    QStringList texts;
    forEachScannerSettingsChoice([&](const auto &row, std::size_t) { texts.append(enumStoredText(this->*row.field)); });
    return texts;
}

ScannerSettings ScannerSettings::fromStoredTexts(const QStringList &texts)
{
    // The count is checked only in debug builds. A missing position reads as an empty text, which
    // matches no name and throws.
    Q_ASSERT(texts.size() == qsizetype(scannerSettingsChoiceCount));
    ScannerSettings settings;
    forEachScannerSettingsChoice([&](const auto &row, std::size_t position) {
        using Enum = typename std::decay_t<decltype(row)>::Enum;
        settings.*row.field = enumFromStoredText<Enum>(texts.value(qsizetype(position)));
    });
    return settings;
}

bool ScannerSettings::readsAs(const QString &key, const QString &text)
{
    bool readable = false;
    // Only the row with the matching key tries to read the text. An unknown key or an unreadable
    // text leaves false. For example, "CheckinMode.checkOut" under "scanner_checkin_mode" gives
    // true.
    forEachScannerSettingsChoice([&](const auto &row, std::size_t) {
        using Enum = typename std::decay_t<decltype(row)>::Enum;
        if (key != QLatin1String(row.key))
            return;
        try {
            enumFromStoredText<Enum>(text);
            readable = true;
        } catch (const std::exception &) {
        }
    });
    return readable;
}
