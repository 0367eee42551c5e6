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

private:
    KeyValueStore &_store;
};
