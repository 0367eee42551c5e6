// The agreements of a lookup's answer: a list of declarations, each read from the tree.

#include "entities/quorvel/agreement/agreement.h"
#include "entities/quorvel/json_fields.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::refusedOrDone([&] {
        // Read as the lookup's record reads its "agreements" member.
        const Json answer = Json{{"agreements", decodeJsonBody(fuzz::bytes(data, size))}};
        for (const Agreement &agreement : JsonFields(answer, "GuestInfo").list<Agreement>("agreements").value_or(QList<Agreement>())) {
            AgreementResult result{agreement.id.value_or(QString()), AgreementStatus::CONFIRMED, QStringLiteral("data:image/png;base64,")};
            jsonToText(result.toJson());
        }
    });
    return 0;
}
