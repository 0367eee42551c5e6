#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

// The small part of SNMPv1 a printer status needs: GET requests and their responses, in BER.
// Decoding is bounds-checked throughout: a packet from the network is hostile until parsed.
namespace Snmp {

enum class ValueType {
    Null,
    Integer,
    OctetString,
    ObjectId,
    IpAddress,
    Counter,
    Gauge,
    TimeTicks,
    Missing, // noSuchObject, noSuchInstance or endOfMibView from agents that answer that way
    Other,
};

struct Value
{
    ValueType type = ValueType::Null;
    qint64 integer = 0;
    QByteArray bytes; // octet strings, IP addresses and types this code does not know
    QString oid;      // object identifiers, dotted

    bool operator==(const Value &) const = default;
    bool present() const { return type != ValueType::Missing && type != ValueType::Null; }
};

struct VarBind
{
    QString oid;
    Value value;
    bool operator==(const VarBind &) const = default;
};

struct Response
{
    int version = 0;
    QByteArray community;
    int pduType = 0; // 0xA2 for a GetResponse
    qint32 requestId = 0;
    int errorStatus = 0; // 2 = noSuchName
    int errorIndex = 0;  // 1-based position of the offending binding
    QList<VarBind> bindings;
};

inline constexpr int getRequestPdu = 0xA0;
inline constexpr int getResponsePdu = 0xA2;
inline constexpr int noSuchName = 2;

// Dotted text to BER contents and back; empty / nullopt for anything malformed.
QByteArray encodeOid(const QString &dotted);
std::optional<QString> decodeOid(const QByteArray &contents);

// A complete SNMPv1 GetRequest message for the given object identifiers (values NULL).
QByteArray encodeGetRequest(const QByteArray &community, qint32 requestId, const QStringList &oids);

// A complete message as an agent sends it; nullopt for anything that is not well-formed BER of
// the SNMP message shape (truncated, lengths beyond the packet, trailing bytes, wrong types).
std::optional<Response> decodeResponse(const QByteArray &packet);

// Building blocks, also for the agent in the tests.
QByteArray encodeLength(int length);
QByteArray encodeTlv(int tag, const QByteArray &contents);
QByteArray encodeInteger(qint64 value, int tag = 0x02);
QByteArray encodeValue(const Value &value);
QByteArray encodeMessage(int version, const QByteArray &community, int pduType, qint32 requestId, int errorStatus,
                         int errorIndex, const QList<VarBind> &bindings);
// Any SNMP message, including requests; same checks as decodeResponse.
std::optional<Response> decodeMessage(const QByteArray &packet);

} // namespace Snmp
