// The list of languages the server offers.

#include "entities/quorvel/localization/language_response.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::refusedOrDone([&] {
        // As the localisation service reads it.
        const Json answer = decodeJsonBody(fuzz::bytes(data, size));
        if (!answer.is_array())
            throw TypeError(QStringLiteral("languages: expected list"));
        for (const Json &item : answer)
            LanguageResponse::fromJson(item);
    });
    return 0;
}
