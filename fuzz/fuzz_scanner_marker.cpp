// A scanned text's person marker ("?type=main", "?type=escort&escort=<n>"), as the hand-held
// scanner types it.

#include "fuzz_station.h"
#include "fuzz_support.h"
#include "services/local/scanner_input_service.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::startLogging();
    static ScannerInputService service;
    const QString scanned = fuzz::text(data, size);
    fuzz::refusedOrDone([&] {
        const std::optional<ExplicitGuest> guest = service.extractExplicitGuest(scanned);
        if (!guest)
            return;
        if (!guest->isEscort) {
            fuzz::check(scanned.contains(ScannerInputService::mainMarker), "main guest without the main marker", scanned);
            return;
        }
        fuzz::check(guest->escortNr.has_value(), "escort without a number", scanned);
        // The number is the rest of the text after the marker.
        const QString rest = scanned.mid(scanned.indexOf(ScannerInputService::escortMarker) + ScannerInputService::escortMarker.size());
        fuzz::check(rest.toLongLong() == *guest->escortNr, "escort number is not the text after the marker", scanned);
    });
    return 0;
}
