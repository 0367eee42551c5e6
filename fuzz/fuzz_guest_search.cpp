// The guest search's answer, read straight from its text with the streaming reader. The reader
// must take exactly the JSON texts the tree parser takes and read the same values; an answer it
// reads as a list of guests is one the tree parser reads, with as many items.

#include "base/json_reader.h"
#include "entities/quorvel/guest/guest.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray body = fuzz::bytes(data, size);
    const fuzz::Outcome tree = fuzz::outcome([&] { return QString::fromStdString(decodeJsonBody(body).dump()); });
    const fuzz::Outcome reader = fuzz::outcome([&] {
        JsonReader r(body);
        const Json value = r.json();
        r.end();
        return QString::fromStdString(value.dump());
    });
    fuzz::check(tree.accepted == reader.accepted, "reader and tree parser disagree on the text",
                QStringLiteral("tree: %1, reader: %2").arg(tree.value.left(200), reader.value.left(200)));
    if (tree.accepted)
        fuzz::check(tree.value == reader.value, "reader and tree parser read different values",
                    QStringLiteral("tree: %1, reader: %2").arg(tree.value.left(200), reader.value.left(200)));

    fuzz::refusedOrDone([&] {
        const GuestSearchResult result = GuestSearchResult::read(body);
        fuzz::check(tree.accepted, "guest search read from text the tree parser refuses");
        const Json answer = decodeJsonBody(body);
        fuzz::check(answer.is_object() && answer.contains("items") && answer["items"].is_array()
                        && qsizetype(answer["items"].size()) == result.items.size(),
                    "guest search items differ from the tree's");
    });
    return 0;
}
