/*
 * Encodes and decodes SNMPv1 messages in BER. Reader walks tag-length-value elements inside one
 * byte span. decodeMessage nests Readers from message to PDU, to binding list, to each binding,
 * and demands atEnd at each level so that trailing bytes fail the parse. The encoders build from
 * the inside out: encodeTlv wraps contents in a tag and length, and encodeMessage stacks bindings,
 * PDU and message. decodeResponse is decodeMessage limited to GetResponse PDUs.
 */
#include "snmp.h"

#include <QStringList>

namespace Snmp {

namespace {
// Object identifiers longer than this are not ones a printer status asks for.
constexpr int maxOidArcs = 64;

// Reads TLVs from a span of bytes and never past it.
class Reader
{
public:
    // Holds no copy of the bytes: the buffer must outlive the Reader and every nested Reader made
    // from it.
    Reader(const char *data, qsizetype size)
        : _data(reinterpret_cast<const unsigned char *>(data))
        , _size(size)
    {
    }
    // True only once every byte has been consumed; callers use this to reject trailing data.
    bool atEnd() const { return _pos == _size; }

    // One element: its tag and the span of its contents. False when it does not fit.
    bool next(int &tag, Reader &contents, QByteArray *raw = nullptr)
    {
        if (_pos >= _size)
            return false;
        tag = _data[_pos++];
        if ((tag & 0x1F) == 0x1F) // multi-byte tags: none in SNMP
            return false;
        if (_pos >= _size)
            return false;
        // A first length byte below 0x80 is the length itself. Otherwise its low 7 bits count the
        // big-endian length bytes that follow, so 82 01 2C means 300.
        qsizetype length = _data[_pos++];
        if (length & 0x80) {
            const int count = int(length & 0x7F);
            // A count of 0 is the indefinite form. At most 4 bytes keeps the length within 32
            // bits.
            if (count == 0 || count > 4) // indefinite or absurd
                return false;
            if (_size - _pos < count)
                return false;
            length = 0;
            for (int i = 0; i < count; ++i)
                length = (length << 8) | _data[_pos++];
        }
        // Rejects a length beyond the bytes left: with 10 bytes remaining, a length of 300 fails.
        if (length < 0 || length > _size - _pos)
            return false;
        contents = Reader(reinterpret_cast<const char *>(_data + _pos), length);
        if (raw)
            *raw = QByteArray(reinterpret_cast<const char *>(_data + _pos), length);
        _pos += length;
        return true;
    }

    QByteArray bytes() const { return QByteArray(reinterpret_cast<const char *>(_data), _size); }
    qsizetype size() const { return _size; }
    const unsigned char *data() const { return _data; }

private:
    const unsigned char *_data = nullptr;
    qsizetype _size = 0;
    qsizetype _pos = 0;
};

// Sign-extends from the top bit of the first byte. For example, FF 38 starts from -1 and yields
// -200. Empty or longer than 8 bytes gives nullopt, so the result always fits qint64.
std::optional<qint64> integerOf(const Reader &contents)
{
    if (contents.size() < 1 || contents.size() > 8)
        return std::nullopt;
    qint64 value = (contents.data()[0] & 0x80) ? -1 : 0;
    for (qsizetype i = 0; i < contents.size(); ++i)
        value = qint64(quint64(value) << 8) | contents.data()[i];
    return value;
}

// Consumes exactly one element from reader, even when its tag or value is then rejected.
bool readInteger(Reader &reader, qint64 &value, int expectedTag = 0x02)
{
    int tag = 0;
    Reader contents(nullptr, 0);
    if (!reader.next(tag, contents) || tag != expectedTag)
        return false;
    const auto parsed = integerOf(contents);
    if (!parsed)
        return false;
    value = *parsed;
    return true;
}

std::optional<Value> valueOf(int tag, const Reader &contents)
{
    Value value;
    switch (tag) {
    case 0x05:
        if (contents.size() != 0)
            return std::nullopt;
        value.type = ValueType::Null;
        return value;
    case 0x02:
    case 0x41:
    case 0x42:
    case 0x43: {
        // Counters, gauges and time ticks are unsigned 32-bit: up to five bytes with a leading zero.
        const qsizetype limit = tag == 0x02 ? 8 : 5;
        if (contents.size() > limit)
            return std::nullopt;
        auto parsed = integerOf(contents);
        if (!parsed)
            return std::nullopt;
        value.integer = *parsed;
        // An unsigned value sent without its leading zero parses negative. FF FF FF FF becomes -1
        // and is masked back to 4294967295.
        if (tag != 0x02 && value.integer < 0)
            value.integer &= 0xFFFFFFFFLL;
        value.type = tag == 0x02 ? ValueType::Integer : tag == 0x41 ? ValueType::Counter : tag == 0x42 ? ValueType::Gauge : ValueType::TimeTicks;
        return value;
    }
    case 0x04:
        value.type = ValueType::OctetString;
        value.bytes = contents.bytes();
        return value;
    case 0x06: {
        auto oid = decodeOid(contents.bytes());
        if (!oid)
            return std::nullopt;
        value.type = ValueType::ObjectId;
        value.oid = *oid;
        return value;
    }
    case 0x40:
        if (contents.size() != 4)
            return std::nullopt;
        value.type = ValueType::IpAddress;
        value.bytes = contents.bytes();
        return value;
    // These three tags carry no value, so their contents are ignored.
    case 0x80:
    case 0x81:
    case 0x82:
        value.type = ValueType::Missing;
        return value;
    // Unknown tags keep their raw contents but not the tag itself.
    default:
        value.type = ValueType::Other;
        value.bytes = contents.bytes();
        return value;
    }
}
} // namespace

// Short form below 128; otherwise long form with the minimal number of big-endian bytes, so 300
// gives 82 01 2C.
QByteArray encodeLength(int length)
{
    QByteArray out;
    if (length < 0x80) {
        out.append(char(length));
        return out;
    }
    QByteArray digits;
    for (quint32 rest = quint32(length); rest; rest >>= 8)
        digits.prepend(char(rest & 0xFF));
    out.append(char(0x80 | digits.size()));
    out.append(digits);
    return out;
}

QByteArray encodeTlv(int tag, const QByteArray &contents)
{
    QByteArray out;
    out.append(char(tag));
    out.append(encodeLength(int(contents.size())));
    out.append(contents);
    return out;
}

// Shortest-form examples: 127 gives 02 01 7F, 128 gives 02 02 00 80, and -1 gives 02 01 FF.
QByteArray encodeInteger(qint64 value, int tag)
{
    // Two's complement, shortest form: drop leading bytes that only repeat the sign.
    QByteArray bytes;
    for (int i = 7; i >= 0; --i)
        bytes.append(char((quint64(value) >> (i * 8)) & 0xFF));
    while (bytes.size() > 1) {
        const auto first = static_cast<unsigned char>(bytes.at(0));
        const auto second = static_cast<unsigned char>(bytes.at(1));
        if ((first == 0x00 && !(second & 0x80)) || (first == 0xFF && (second & 0x80)))
            bytes.remove(0, 1);
        else
            break;
    }
    return encodeTlv(tag, bytes);
}

QByteArray encodeOid(const QString &dotted)
{
    const QStringList parts = dotted.split(QLatin1Char('.'));
    if (parts.size() < 2 || parts.size() > maxOidArcs)
        return {};
    QList<quint32> arcs;
    for (const QString &part : parts) {
        bool ok = false;
        const quint32 arc = part.toUInt(&ok);
        if (!ok)
            return {};
        arcs.append(arc);
    }
    // The first arc must be 0 to 2, and below 2 the second must be under 40 so the combined value
    // splits back uniquely. The last test keeps arcs[0] * 40 + arcs[1] within 32 bits.
    if (arcs[0] > 2 || (arcs[0] < 2 && arcs[1] > 39) || arcs[1] > 0xFFFFFFFFu - 80)
        return {};
    QByteArray out;
    // Builds the digits from the lowest 7 bits upward: 300 becomes 82 2C.
    auto appendArc = [&out](quint32 arc) {
        QByteArray digits;
        digits.prepend(char(arc & 0x7F));
        for (arc >>= 7; arc; arc >>= 7)
            digits.prepend(char(0x80 | (arc & 0x7F)));
        out.append(digits);
    };
    appendArc(arcs[0] * 40 + arcs[1]);
    for (int i = 2; i < arcs.size(); ++i)
        appendArc(arcs[i]);
    return out;
}

// Accumulates 7 bits per byte until a byte without the high bit closes the arc.
std::optional<QString> decodeOid(const QByteArray &contents)
{
    if (contents.isEmpty())
        return std::nullopt;
    QStringList arcs;
    quint64 arc = 0;
    int digits = 0;
    for (qsizetype i = 0; i < contents.size(); ++i) {
        const auto byte = static_cast<unsigned char>(contents.at(i));
        // A leading 0x80 would only pad the arc with a zero digit.
        if (digits == 0 && byte == 0x80) // a non-minimal arc
            return std::nullopt;
        arc = (arc << 7) | (byte & 0x7F);
        // At most five bytes and 32 bits per arc, the same range encodeOid produces.
        if (++digits > 5 || arc > 0xFFFFFFFFull)
            return std::nullopt;
        if (byte & 0x80)
            continue;
        if (arcs.isEmpty()) {
            // Below 80, the first arc is 0 or 1 and the rest is the second. From 80 upward, the
            // first is 2: 43 gives "1.3" and 88 gives "2.8".
            const quint64 first = arc < 80 ? arc / 40 : 2;
            arcs.append(QString::number(first));
            arcs.append(QString::number(arc - first * 40));
        } else {
            arcs.append(QString::number(arc));
        }
        if (arcs.size() > maxOidArcs)
            return std::nullopt;
        arc = 0;
        digits = 0;
    }
    if (digits != 0) // the last arc never ended
        return std::nullopt;
    return arcs.join(QLatin1Char('.'));
}

// Missing always comes out as tag 0x80, whichever of the three tags it was decoded from. Other
// comes out as NULL, since Value keeps no tag to write back.
QByteArray encodeValue(const Value &value)
{
    switch (value.type) {
    case ValueType::Null:
        return encodeTlv(0x05, {});
    case ValueType::Integer:
        return encodeInteger(value.integer);
    case ValueType::Counter:
        return encodeInteger(value.integer, 0x41);
    case ValueType::Gauge:
        return encodeInteger(value.integer, 0x42);
    case ValueType::TimeTicks:
        return encodeInteger(value.integer, 0x43);
    case ValueType::OctetString:
        return encodeTlv(0x04, value.bytes);
    case ValueType::ObjectId:
        return encodeTlv(0x06, encodeOid(value.oid));
    case ValueType::IpAddress:
        return encodeTlv(0x40, value.bytes);
    case ValueType::Missing:
        return encodeTlv(0x80, {});
    case ValueType::Other:
        break;
    }
    return encodeTlv(0x05, {});
}

// Each binding is a SEQUENCE of OID and value. The PDU holds request id, error status, error index
// and the binding list under pduType, and the message wraps version, community and PDU.
QByteArray encodeMessage(int version, const QByteArray &community, int pduType, qint32 requestId, int errorStatus,
                         int errorIndex, const QList<VarBind> &bindings)
{
    QByteArray list;
    for (const VarBind &binding : bindings)
        list.append(encodeTlv(0x30, encodeTlv(0x06, encodeOid(binding.oid)) + encodeValue(binding.value)));
    const QByteArray pdu = encodeInteger(requestId) + encodeInteger(errorStatus) + encodeInteger(errorIndex) + encodeTlv(0x30, list);
    return encodeTlv(0x30, encodeInteger(version) + encodeTlv(0x04, community) + encodeTlv(pduType, pdu));
}

// Version 0 on the wire is SNMPv1. Value{} has type Null, so every binding is a NULL placeholder.
QByteArray encodeGetRequest(const QByteArray &community, qint32 requestId, const QStringList &oids)
{
    QList<VarBind> bindings;
    for (const QString &oid : oids)
        bindings.append({oid, Value{}});
    return encodeMessage(0, community, getRequestPdu, requestId, 0, 0, bindings);
}

std::optional<Response> decodeMessage(const QByteArray &packet)
{
    Reader whole(packet.constData(), packet.size());
    int tag = 0;
    Reader message(nullptr, 0);
    // The packet must be exactly one SEQUENCE with nothing after it.
    if (!whole.next(tag, message) || tag != 0x30 || !whole.atEnd())
        return std::nullopt;

    Response response;
    qint64 number = 0;
    if (!readInteger(message, number) || number < 0 || number > 3)
        return std::nullopt;
    response.version = int(number);
    Reader community(nullptr, 0);
    if (!message.next(tag, community, &response.community) || tag != 0x04)
        return std::nullopt;
    Reader pdu(nullptr, 0);
    // The mask accepts any context-specific constructed tag, A0 to BF, so requests pass too. The
    // PDU must be the message's last element.
    if (!message.next(tag, pdu) || (tag & 0xE0) != 0xA0 || !message.atEnd())
        return std::nullopt;
    response.pduType = tag;

    // Each field is range-checked before it is narrowed into Response.
    if (!readInteger(pdu, number) || number < INT32_MIN || number > INT32_MAX)
        return std::nullopt;
    response.requestId = qint32(number);
    if (!readInteger(pdu, number) || number < 0 || number > 255)
        return std::nullopt;
    response.errorStatus = int(number);
    if (!readInteger(pdu, number) || number < 0 || number > 0xFFFF)
        return std::nullopt;
    response.errorIndex = int(number);
    Reader list(nullptr, 0);
    if (!pdu.next(tag, list) || tag != 0x30 || !pdu.atEnd())
        return std::nullopt;

    // An empty binding list is accepted and yields a Response with no bindings.
    while (!list.atEnd()) {
        Reader binding(nullptr, 0);
        if (!list.next(tag, binding) || tag != 0x30)
            return std::nullopt;
        QByteArray oidBytes;
        Reader name(nullptr, 0);
        if (!binding.next(tag, name, &oidBytes) || tag != 0x06)
            return std::nullopt;
        const auto oid = decodeOid(oidBytes);
        if (!oid)
            return std::nullopt;
        Reader contents(nullptr, 0);
        int valueTag = 0;
        // A binding must hold exactly a name and one value.
        if (!binding.next(valueTag, contents) || !binding.atEnd())
            return std::nullopt;
        const auto value = valueOf(valueTag, contents);
        if (!value)
            return std::nullopt;
        response.bindings.append({*oid, *value});
    }
    return response;
}

std::optional<Response> decodeResponse(const QByteArray &packet)
{
    auto message = decodeMessage(packet);
    // Anything but a GetResponse, such as a request echoed back, is dropped.
    if (!message || message->pduType != getResponsePdu)
        return std::nullopt;
    return message;
}

} // namespace Snmp
