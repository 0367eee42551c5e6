/*
 * Turns raw DNS-SD TXT entries into a map from lower-cased keys to cleaned values, and picks a
 * printer model name from that map. parse() reads at most maxEntries entries. It skips keys that
 * are empty, too long, or hold anything other than printable ASCII without an equals sign, and
 * keeps only the first of keys that differ just in case. Values are cut to length, stripped of
 * control and format characters, and trimmed.
 */
#include "dns_sd_txt.h"

#include <algorithm>

namespace {
bool isKeyByte(char c)
{
    return c >= 0x20 && c <= 0x7e && c != '=';
}

QString boundedValue(const QByteArray &bytes)
{
    // Cut before decoding too: a value is never longer than a TXT entry on the wire.
    QString text = QString::fromUtf8(bytes.left(DnsSdTxt::maxValueLength * 4));
    // Control and format characters are removed before the length cut, so they do not use up the
    // allowed length.
    text.removeIf([](QChar c) { return c.category() == QChar::Other_Control || c.category() == QChar::Other_Format; });
    if (text.size() > DnsSdTxt::maxValueLength) {
        text.truncate(DnsSdTxt::maxValueLength);
        // Not half a surrogate pair at the end.
        if (text.back().isHighSurrogate())
            text.chop(1);
    }
    return text.trimmed();
}
} // namespace

DnsSdTxt DnsSdTxt::parse(const QList<QByteArray> &entries)
{
    DnsSdTxt txt;
    const qsizetype count = std::min<qsizetype>(entries.size(), maxEntries);
    for (qsizetype i = 0; i < count; ++i) {
        const QByteArray &entry = entries.at(i);
        const qsizetype equals = entry.indexOf('=');
        const QByteArray key = equals < 0 ? entry : entry.left(equals);
        if (key.isEmpty() || key.size() > maxKeyLength || !std::all_of(key.begin(), key.end(), isKeyByte))
            continue;
        const QString name = QString::fromLatin1(key).toLower();
        // The first entry wins: a "Product" after "product" is ignored, because both lower-case to
        // the same name.
        if (txt.attributes.contains(name))
            continue;
        // A key without '=' is kept with an empty value, so it is present but carries no text.
        txt.attributes.insert(name, equals < 0 ? QString() : boundedValue(entry.mid(equals + 1)));
    }
    return txt;
}

QString DnsSdTxt::printerModel() const
{
    QString product = value(QStringLiteral("product"));
    // A product in brackets, such as "(QL-820NWB)", is read without them.
    if (product.startsWith(QLatin1Char('(')) && product.endsWith(QLatin1Char(')')))
        product = product.mid(1, product.size() - 2).trimmed();
    // product comes first; when it is empty, usb_MDL is tried, then ty.
    if (!product.isEmpty())
        return product;
    const QString usbModel = value(QStringLiteral("usb_MDL"));
    if (!usbModel.isEmpty())
        return usbModel;
    return value(QStringLiteral("ty"));
}
