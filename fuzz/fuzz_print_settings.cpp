// The stored silent-printing choice (a JSON object whose printer is JSON inside a text). What is
// read is written back as the same record.

#include "entities/settings/print_settings.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString stored = fuzz::text(data, size);
    fuzz::refusedOrDone([&] {
        const PrintSettings settings = PrintSettings::fromJsonText(stored);
        const QString written = settings.toJsonText();
        const fuzz::Outcome again = fuzz::outcome([&] { return PrintSettings::fromJsonText(written).toJsonText(); });
        fuzz::check(again.accepted && again.value == written, "print settings do not read back as written",
                    written + QStringLiteral(" -> ") + again.value);
    });
    return 0;
}
