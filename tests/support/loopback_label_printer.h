#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QTcpServer>

class QTcpSocket;

// A label printer's raw print port on 127.0.0.1 (a port the system picks) that keeps what
// arrives. Like the printers it answers nothing; a well-behaved one closes its side once the
// sender has closed, a misbehaving one cuts the connection off early.
class LoopbackLabelPrinter : public QObject
{
    Q_OBJECT
public:
    enum class Behaviour {
        Receive,           // reads everything, closes after the sender
        CloseOnConnect,    // accepts, then closes before reading anything
        CloseAfterSomeBytes, // reads `closeAfter` bytes or more, then closes with the rest unread
    };

    explicit LoopbackLabelPrinter(Behaviour behaviour = Behaviour::Receive, qint64 closeAfter = 1000);
    quint16 port() const { return _server.serverPort(); }
    QString address() const { return QStringLiteral("127.0.0.1:%1").arg(port()); }

    // A port where nothing listens: connections to it are refused.
    static quint16 refusingPort();

    // One entry per connection that has ended, with the bytes that came over it.
    QList<QByteArray> jobs;
    int connections = 0;

private:
    void accept();

    QTcpServer _server;
    Behaviour _behaviour;
    qint64 _closeAfter;
};
