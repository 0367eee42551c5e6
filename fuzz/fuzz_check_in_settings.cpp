// The six stored check-in choices, one text per key (the input's lines), read by the settings
// service. What is read is written back and read again as the same record.

#include "fuzz_station.h"
#include "fuzz_support.h"
#include "services/settings/scanner_settings_service.h"

#include <QStringList>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::startLogging();
    static ScannerSettingsService service;
    auto &store = static_cast<MemoryKeyValueStore &>(getIt<KeyValueStore>());
    const QStringList lines = fuzz::text(data, size).split(QLatin1Char('\n'));
    const QStringList keys = ScannerSettings::storedKeys();
    for (qsizetype i = 0; i < keys.size(); ++i) {
        if (i < lines.size())
            store.setString(keys[i], lines[i]);
        else
            store.remove(keys[i]);
    }
    fuzz::refusedOrDone([&] {
        const ScannerSettings settings = fuzz::finished(service.getScannerSettings());
        fuzz::finished(service.setScannerSettings(settings));
        const ScannerSettings again = fuzz::finished(service.getScannerSettings());
        fuzz::check(again == settings, "check-in settings do not read back as written", settings.toString() + QStringLiteral(" -> ") + again.toString());
    });
    return 0;
}
