// The guest a scan resolves, as the lookup's answer carries it: the tree parser, then the record
// with its escorts, tickets, seats, agreements and presence dates, then what the screens derive.

#include "entities/quorvel/guest/guest_info.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::refusedOrDone([&] {
        const GuestInfo guest = GuestInfo::fromJson(decodeJsonBody(fuzz::bytes(data, size)));
        guest.displayName();
        guest.toFormattedString();
        for (const Ticket &ticket : guest.allTickets())
            ticket.chair.has_value();
        for (const EscortInfo &escort : guest.escortPersons.value_or(QList<EscortInfo>())) {
            escort.fullName();
            escort.allTickets();
        }
    });
    return 0;
}
