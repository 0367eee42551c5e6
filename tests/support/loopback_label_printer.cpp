#include "loopback_label_printer.h"

#include <QTcpSocket>
#include <QSocketNotifier>
#include <cerrno>
#include <sys/socket.h>
#include <unistd.h>

LoopbackLabelPrinter::LoopbackLabelPrinter(Behaviour behaviour, qint64 closeAfter)
    : _behaviour(behaviour)
    , _closeAfter(closeAfter)
{
    connect(&_server, &QTcpServer::newConnection, this, &LoopbackLabelPrinter::accept);
    _server.listen(QHostAddress::LocalHost, 0);
    if (_behaviour == Behaviour::CloseAfterSomeBytes) {
        // A printer's small buffer: the system must not take (and acknowledge) the whole job
        // on its behalf before it goes.
        const int small = 2048;
        ::setsockopt(int(_server.socketDescriptor()), SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    }
}

LoopbackLabelPrinter::~LoopbackLabelPrinter()
{
    for (const int fd : std::as_const(_keptOpen))
        ::close(fd);
    for (auto it = _rawJobs.keyBegin(); it != _rawJobs.keyEnd(); ++it)
        ::close(*it);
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
        if (_behaviour == Behaviour::KeepOpen || _behaviour == Behaviour::ResetAfterAll) {
            // Qt closes a socket as soon as the other side has closed its half; these printers
            // decide themselves, so the connection is read below Qt.
            const int fd = ::dup(int(socket->socketDescriptor()));
            socket->abort();
            socket->deleteLater();
            _rawJobs.insert(fd, {});
            auto *notifier = new QSocketNotifier(qintptr(fd), QSocketNotifier::Read, this);
            connect(notifier, &QSocketNotifier::activated, this, [this, notifier, fd] {
                char chunk[65536];
                const ssize_t got = ::recv(fd, chunk, sizeof chunk, MSG_DONTWAIT);
                if (got > 0) {
                    _rawJobs[fd].append(chunk, got);
                    return;
                }
                if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
                    return;
                // The sender has closed its half (or gone).
                jobs.append(_rawJobs.take(fd));
                Q_EMIT jobEnded();
                notifier->setEnabled(false);
                notifier->deleteLater();
                if (_behaviour == Behaviour::ResetAfterAll) {
                    const linger now{1, 0};
                    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &now, sizeof now);
                    ::close(fd);
                } else {
                    _keptOpen.append(fd);
                }
            });
            continue;
        }
        auto *received = new QByteArray;
        connect(socket, &QTcpSocket::disconnected, this, [this, socket, received] {
            if (_behaviour == Behaviour::Receive && socket->isReadable())
                received->append(socket->readAll());
            jobs.append(*received);
            delete received;
            Q_EMIT jobEnded();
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
