/*
 * Runs a UDP responder on the loopback interface that decodes each incoming SNMP message, records
 * it, and answers GET requests from the public values table. The static helpers build entries for
 * that table. answer() runs on readyRead and serves every queued datagram in one pass, so a test
 * only needs to spin the event loop after sending. silent, noiseBeforeAnswer and
 * answerWithWrongIdFirst are read for each datagram, so changing them between requests takes
 * effect on the next one.
 */
#include "loopback_snmp_agent.h"

#include "platform/brother_ql/printer_snmp_status.h"

#include <QNetworkDatagram>

LoopbackSnmpAgent::LoopbackSnmpAgent(QByteArray community)
    : _community(std::move(community))
{
    // Port 0 lets the system choose a free port, which port() then reports.
    _socket.bind(QHostAddress::LocalHost, 0);
    connect(&_socket, &QUdpSocket::readyRead, this, &LoopbackSnmpAgent::answer);
}

Snmp::Value LoopbackSnmpAgent::text(const QByteArray &bytes)
{
    Snmp::Value value;
    value.type = Snmp::ValueType::OctetString;
    value.bytes = bytes;
    return value;
}

Snmp::Value LoopbackSnmpAgent::integer(qint64 number)
{
    Snmp::Value value;
    value.type = Snmp::ValueType::Integer;
    value.integer = number;
    return value;
}

// Besides the three arguments, every entry is fixed text or a fixed integer, so tests can compare
// against known strings.
QHash<QString, Snmp::Value> LoopbackSnmpAgent::printerState(const QByteArray &errorBits, const QByteArray &media, const QByteArray &model)
{
    return {
        {PrinterSnmpStatus::hrPrinterDetectedErrorStateOid, text(errorBits)},
        {PrinterSnmpStatus::hrDeviceStatusOid, integer(2)},
        {PrinterSnmpStatus::hrPrinterStatusOid, integer(3)},
        {PrinterSnmpStatus::sysDescrOid, text("Brother NC-18002w, Firmware Ver.1.03  (16.01.01)")},
        {PrinterSnmpStatus::hrDeviceDescrOid, text(model)},
        {PrinterSnmpStatus::sysNameOid, text("BRW0080927AFBCE")},
        {PrinterSnmpStatus::sysLocationOid, text("Einlass Nord")},
        {PrinterSnmpStatus::prtInputMediaNameOid, text(media)},
    };
}

void LoopbackSnmpAgent::answer()
{
    while (_socket.hasPendingDatagrams()) {
        const QNetworkDatagram datagram = _socket.receiveDatagram();
        const auto request = Snmp::decodeMessage(datagram.data());
        // Datagrams that don't decode are dropped without being recorded or answered.
        if (!request)
            continue;
        requests.append(*request);
        if (silent || request->community != _community || request->pduType != Snmp::getRequestPdu)
            continue;
        for (const QByteArray &noise : std::as_const(noiseBeforeAnswer))
            _socket.writeDatagram(noise, datagram.senderAddress(), datagram.senderPort());

        QList<Snmp::VarBind> bindings;
        int missing = 0;
        // Stops at the first unknown name and keeps its 1-based position. For three names where
        // the second is unknown, missing is 2 and the reply carries noSuchName with index 2.
        for (int i = 0; i < request->bindings.size(); ++i) {
            const QString &oid = request->bindings.at(i).oid;
            if (!values.contains(oid)) {
                missing = i + 1;
                break;
            }
            bindings.append({oid, values.value(oid)});
        }
        if (answerWithWrongIdFirst) {
            QList<Snmp::VarBind> wrong;
            for (const Snmp::VarBind &binding : std::as_const(request->bindings))
                wrong.append({binding.oid, text("stale answer")});
            // The decoy uses requestId + 1 and goes out before the real reply. A client that
            // doesn't check the id would take its stale values.
            _socket.writeDatagram(Snmp::encodeMessage(0, _community, Snmp::getResponsePdu, request->requestId + 1, 0, 0, wrong),
                                  datagram.senderAddress(), datagram.senderPort());
        }
        // An error reply echoes the request's own bindings, not the partial list built above.
        const QByteArray reply = missing
            ? Snmp::encodeMessage(0, _community, Snmp::getResponsePdu, request->requestId, Snmp::noSuchName, missing, request->bindings)
            : Snmp::encodeMessage(0, _community, Snmp::getResponsePdu, request->requestId, 0, 0, bindings);
        _socket.writeDatagram(reply, datagram.senderAddress(), datagram.senderPort());
    }
}
