#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QTcpServer>

class QTcpSocket;

// A label printer's raw print port on 127.0.0.1 (a port the system picks) that keeps what
// arrives. Like the printers it answers nothing. Printers differ in how a connection ends once
// the job is in: closed in order after the sender, left open, or reset; a misbehaving one cuts
// the connection off early.
class LoopbackLabelPrinter : public QObject
{
    Q_OBJECT
public:
    enum class Behaviour {
        Receive,           // reads everything, closes after the sender
        CloseOnConnect,    // accepts, then closes before reading anything
        CloseAfterSomeBytes, // reads `closeAfter` bytes or more, then closes with the rest unread
        KeepOpen,          // reads everything and leaves the connection open after the sender closed
        ResetAfterAll,     // reads everything, then ends the connection with a reset
    };

    explicit LoopbackLabelPrinter(Behaviour behaviour = Behaviour::Receive, qint64 closeAfter = 1000);
    ~LoopbackLabelPrinter() override;
    quint16 port() const { return _server.serverPort(); }
    QString address() const { return QStringLiteral("127.0.0.1:%1").arg(port()); }

    // A port where nothing listens: connections to it are refused.
    static quint16 refusingPort();

    // One entry per connection that has ended (for KeepOpen and ResetAfterAll: whose sender has
    // closed), with the bytes that came over it.
    QList<QByteArray> jobs;
    int connections = 0;

Q_SIGNALS:
    // A connection has ended and its bytes are the last of `jobs`.
    void jobEnded();

private:
    void accept();

    QTcpServer _server;
    Behaviour _behaviour;
    qint64 _closeAfter;
    // Connections a KeepOpen printer never closes, until it goes.
    QList<int> _keptOpen;
    // What came so far over the connections read below Qt, by descriptor.
    QHash<int, QByteArray> _rawJobs;
};
