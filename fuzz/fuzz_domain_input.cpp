// A server address as typed on the login screen, turned into a base address.

#include "fuzz_station.h"
#include "fuzz_support.h"
#include "services/local/domain_service.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::startLogging();
    static DomainService service;
    const QString typed = fuzz::text(data, size);
    fuzz::refusedOrDone([&] {
        const QString address = service.cleanInput(typed);
        if (address.isEmpty())
            return;
        fuzz::check(address.startsWith(QLatin1String("https://")) && address.endsWith(QLatin1Char('/')) && !address.contains(QLatin1Char(' ')),
                    "base address not of the form https://.../", address);
        // A stored base address typed again stays as it is.
        fuzz::check(service.cleanInput(address) == address, "cleaning twice changes the address", address);
    });
    return 0;
}
