// TXT records of services announced on the local network (DNS-SD), as the printer search reads
// them: the input is a record in DNS wire form (a length byte before each entry). Whatever a host
// announces, the attributes read stay within their bounds, and reading them never fails.

#include "fuzz_support.h"
#include "platform/dns_sd_txt.h"

namespace {
QList<QByteArray> entriesOfWireForm(const QByteArray &rdata)
{
    QList<QByteArray> entries;
    qsizetype at = 0;
    while (at < rdata.size()) {
        const qsizetype length = quint8(rdata.at(at));
        ++at;
        entries.append(rdata.mid(at, length));
        at += length;
    }
    return entries;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QList<QByteArray> entries = entriesOfWireForm(fuzz::bytes(data, size));
    fuzz::refusedOrDone([&] {
        const DnsSdTxt txt = DnsSdTxt::parse(entries);
        fuzz::check(txt.attributes.size() <= DnsSdTxt::maxEntries, "more attributes than entries read");
        for (auto it = txt.attributes.cbegin(); it != txt.attributes.cend(); ++it) {
            fuzz::check(!it.key().isEmpty() && it.key().size() <= DnsSdTxt::maxKeyLength, "a key empty or too long", it.key());
            fuzz::check(it.key() == it.key().toLower(), "a key not in lower case", it.key());
            fuzz::check(it.value().size() <= DnsSdTxt::maxValueLength, "a value too long", QString::number(it.value().size()));
            for (const QChar c : it.value())
                fuzz::check(c.category() != QChar::Other_Control, "a control character in a value", it.value());
            fuzz::check(it.value().isEmpty() || !it.value().back().isHighSurrogate(), "a value ends in half a character", it.value());
        }
        const QString model = txt.printerModel();
        fuzz::check(model.size() <= DnsSdTxt::maxValueLength, "a model name too long", model);
        // Reading the attributes as entries again gives the same attributes.
        QList<QByteArray> again;
        for (auto it = txt.attributes.cbegin(); it != txt.attributes.cend(); ++it)
            again.append(it.key().toLatin1() + '=' + it.value().toUtf8());
        const DnsSdTxt reread = DnsSdTxt::parse(again);
        fuzz::check(reread.attributes == txt.attributes, "attributes read differ when written out again");
    });
    return 0;
}
