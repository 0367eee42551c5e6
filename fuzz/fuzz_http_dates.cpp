// Dates of the translation cache: the server's Last-Modified header (the three HTTP forms) and
// the station's own stored form. A date read is valid, and the stored form of any date read gives
// the same instant back.

#include "fuzz_support.h"
#include "services/quorvel/localization_service.h"

namespace {
void storedFormHolds(const QDateTime &date, const QString &input)
{
    fuzz::check(date.isValid(), "a date was read but is not valid", input);
    const QString stored = LocalizationService::cacheDateText(date);
    const std::optional<QDateTime> back = LocalizationService::parseCacheDate(stored);
    fuzz::check(back.has_value() && *back == date, "the stored form does not read back", input + QStringLiteral(" -> ") + stored);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Header values are Latin-1; the settings store hands over text.
    const QString header = QString::fromLatin1(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString stored = fuzz::text(data, size);
    fuzz::refusedOrDone([&] {
        if (const std::optional<QDateTime> date = LocalizationService::parseHttpDate(header)) {
            fuzz::check(date->offsetFromUtc() == 0, "an HTTP date not in UTC", header);
            storedFormHolds(*date, header);
        }
        if (const std::optional<QDateTime> date = LocalizationService::parseCacheDate(stored))
            storedFormHolds(*date, stored);
    });
    return 0;
}
