#pragma once

#include "entities/settings/scanner_settings.h"
#include "services/local/logging_service.h"

#include <QString>
#include <qcoro/qcorotask.h>

class KeyValueStore;

// The stored check-in settings, under the keys of the record's table (ScannerSettings). Nothing
// is cached: every reader asks again, so a change made on the settings screen holds for the very
// next scan.
class ScannerSettingsService : private Loggable
{
public:
    ScannerSettingsService();

    // The stored record, or the default record when any one of the six keys is missing or empty.
    // Fails (StationException "No enum value with that name: ...") when a stored text names no
    // value of its enumeration.
    QCoro::Task<ScannerSettings> getScannerSettings();
    // Writes all six keys, in the table's order.
    QCoro::Task<void> setScannerSettings(ScannerSettings settings);

    // The stored texts field by field, for a screen that shows each on its own: a damaged text
    // must not hide the good ones, nor have them replaced by defaults.
    struct StoredTexts
    {
        // In the table's order: the stored text where it reads, the default's where nothing is
        // stored yet, empty where the stored text is damaged.
        QStringList texts;
        // The keys whose stored texts are damaged.
        QStringList damagedKeys;
    };
    QCoro::Task<StoredTexts> getStoredTexts();
    // Writes one field and nothing else the user did not choose; fields never stored get their
    // defaults, so the record is complete. A damaged field elsewhere stays as it is until it is
    // chosen. Throws StationException for a key or text that is not a check-in setting.
    QCoro::Task<void> setStoredText(QString key, QString text);

private:
    KeyValueStore &_store;
};
