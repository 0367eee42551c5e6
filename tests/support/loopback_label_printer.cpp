#include "loopback_label_printer.h"

#include <QTcpSocket>

LoopbackLabelPrinter::LoopbackLabelPrinter(Behaviour behaviour, qint64 closeAfter)
    : _behaviour(behaviour)
    , _closeAfter(closeAfter)
{
    connect(&_server, &QTcpServer::newConnection, this, &LoopbackLabelPrinter::accept);
    _server.listen(QHostAddress::LocalHost, 0);
}

quint16 LoopbackLabelPrinter::refusingPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

void LoopbackLabelPrinter::accept()
{
    while (QTcpSocket *socket = _server.nextPendingConnection()) {
        ++connections;
        auto *received = new QByteArray;
        connect(socket, &QTcpSocket::disconnected, this, [this, socket, received] {
            if (_behaviour == Behaviour::Receive && socket->isReadable())
                received->append(socket->readAll());
            jobs.append(*received);
            delete received;
            socket->deleteLater();
        });
        if (_behaviour == Behaviour::CloseOnConnect) {
            socket->close();
            continue;
        }
        // Qt would otherwise take everything that arrived off the system's hands at once, and a
        // close after that is an orderly one.
        if (_behaviour == Behaviour::CloseAfterSomeBytes)
            socket->setReadBufferSize(_closeAfter);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, received] {
            if (_behaviour == Behaviour::CloseAfterSomeBytes) {
                // Take a little, leave the rest unread and go: the system answers the sender
                // with a reset.
                received->append(socket->read(_closeAfter - received->size()));
                if (received->size() >= _closeAfter)
                    socket->abort();
                return;
            }
            received->append(socket->readAll());
        });
    }
}
