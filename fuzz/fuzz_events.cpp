// The event search's answer: an object whose "items" lists the account's events.

#include "entities/quorvel/event/event.h"
#include "entities/quorvel/json_fields.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::refusedOrDone([&] {
        // As the event service reads it.
        const Json answer = decodeJsonBody(fuzz::bytes(data, size));
        const JsonFields result(answer, "EventSearchResult");
        for (const Json &item : result.requiredArray("items"))
            Event::fromJson(item);
    });
    return 0;
}
