#include "ndef.h"

#include <stdexcept>

namespace {
// Record header flags (the low three bits hold the type name format).
constexpr quint8 messageBegin = 0x80;
constexpr quint8 messageEnd = 0x40;
constexpr quint8 shortRecord = 0x10;
constexpr quint8 wellKnownType = 0x01;
// Status byte of a Text record: bit 7 clear means UTF-8, the low six bits the language's length.
constexpr int maxLanguageLength = 0x3F;
} // namespace

QByteArray ndefTextMessage(const QString &text, const QByteArray &language)
{
    if (language.isEmpty() || language.size() > maxLanguageLength)
        throw std::invalid_argument("NDEF text record: the language code must be 1 to 63 bytes");

    QByteArray payload;
    payload.append(char(language.size()));
    payload.append(language);
    payload.append(text.toUtf8());

    const bool isShort = payload.size() < 256;
    QByteArray record;
    record.append(char(messageBegin | messageEnd | (isShort ? shortRecord : 0) | wellKnownType));
    record.append(char(1)); // type length
    if (isShort) {
        record.append(char(payload.size()));
    } else {
        const quint32 length = quint32(payload.size());
        record.append(char(length >> 24));
        record.append(char(length >> 16));
        record.append(char(length >> 8));
        record.append(char(length));
    }
    record.append('T');
    record.append(payload);
    return record;
}
