#pragma once

#include "platform/brother_ql/snmp.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QUdpSocket>

// An SNMPv1 agent on 127.0.0.1 (a port the system picks) that answers GET requests from a table,
// as a printer's agent does: an unknown name fails the whole request with noSuchName. It can
// stay silent, and it can send hostile packets ahead of each real answer.
class LoopbackSnmpAgent : public QObject
{
    Q_OBJECT
public:
    explicit LoopbackSnmpAgent(QByteArray community = QByteArrayLiteral("public"));
    quint16 port() const { return _socket.localPort(); }

    QHash<QString, Snmp::Value> values;
    bool silent = false;
    // Sent to the asker before each real answer.
    QList<QByteArray> noiseBeforeAnswer;
    // Whether noise copies the request's id into a well-formed answer with the wrong values.
    bool answerWithWrongIdFirst = false;

    // Every request that came, decoded (also the ones with the wrong community).
    QList<Snmp::Response> requests;

    static Snmp::Value text(const QByteArray &bytes);
    static Snmp::Value integer(qint64 value);
    // What a Brother QL printer's agent tells: its error bits (all zero when ready), the loaded
    // media and the model.
    static QHash<QString, Snmp::Value> printerState(const QByteArray &errorBits, const QByteArray &media,
                                                    const QByteArray &model = "Brother QL-820NWB");

private:
    void answer();

    QByteArray _community;
    QUdpSocket _socket;
};
