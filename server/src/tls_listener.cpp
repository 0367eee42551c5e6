#include "tls_listener.h"

#include <QPointer>
#include <QSslSocket>
#include <QTextStream>
#include <QTimer>

#include <sys/socket.h>
#include <unistd.h>

#include <limits>

namespace {
// At most one line about refused connections in this time; the next one tells how many more.
constexpr qint64 kRefusalLogIntervalMs = 10 * 1000;
} // namespace

TlsListener::TlsListener(const QSslConfiguration &tls, const Limits &limits, QObject *parent)
    : QTcpServer(parent), m_tls(tls), m_limits(limits)
{
    // Encrypted connections go to the HTTP server as soon as they are queued, and our own caps
    // bound the rest: the queue's limit (30 by default) must never stop accepting.
    setMaxPendingConnections(std::numeric_limits<int>::max());
}

QByteArray TlsListener::addressKey(const QHostAddress &peer)
{
    bool v4 = false;
    const quint32 ip4 = peer.toIPv4Address(&v4);
    if (v4)
        return QByteArray::number(ip4);
    const Q_IPV6ADDR ip6 = peer.toIPv6Address();
    return QByteArray(reinterpret_cast<const char *>(ip6.c), 8).toHex();
}

void TlsListener::incomingConnection(qintptr handle)
{
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    QHostAddress peer;
    if (::getpeername(int(handle), reinterpret_cast<sockaddr *>(&address), &length) == 0)
        peer.setAddress(reinterpret_cast<const sockaddr *>(&address));
    const QByteArray key = addressKey(peer);
    const char *over = m_total >= m_limits.maxConnections            ? "connections in all"
        : m_perAddress.value(key) >= m_limits.maxPerAddress ? "connections from this address"
                                                            : nullptr;
    if (over) {
        // Closed before a byte is read: the cheapest answer to a flood.
        ::close(int(handle));
        logRefusal(peer, over);
        return;
    }
    auto *socket = new QSslSocket(this);
    if (!socket->setSocketDescriptor(handle)) {
        delete socket;
        ::close(int(handle));
        return;
    }
    ++m_total;
    ++m_perAddress[key];
    connect(socket, &QObject::destroyed, this, [this, key] {
        --m_total;
        if (--m_perAddress[key] <= 0)
            m_perAddress.remove(key);
        emit connectionClosed();
    });
    socket->setSslConfiguration(m_tls);

    // The deadline runs from the connection's start, whatever trickles in meanwhile.
    auto *deadline = new QTimer(socket);
    deadline->setSingleShot(true);
    connect(deadline, &QTimer::timeout, socket, &QAbstractSocket::abort);
    deadline->start(m_limits.handshakeTimeoutMs);
    connect(socket, &QSslSocket::encrypted, this, [this, socket, deadline] {
        deadline->stop();
        deadline->deleteLater();
        addPendingConnection(socket);
    });
    connect(socket, &QAbstractSocket::errorOccurred, socket, [socket] {
        if (!socket->isEncrypted())
            socket->abort();
    });
    // Whoever else holds the connection, it goes when it ends: the counts depend on it.
    connect(socket, &QAbstractSocket::disconnected, socket, &QObject::deleteLater);
    emit accepted(socket);
    socket->startServerEncryption();
}

void TlsListener::abortHandshakes()
{
    const QList<QSslSocket *> sockets = findChildren<QSslSocket *>(QString(), Qt::FindDirectChildrenOnly);
    for (QSslSocket *socket : sockets) {
        if (!socket->isEncrypted())
            socket->abort();
    }
}

void TlsListener::logRefusal(const QHostAddress &peer, const char *reason)
{
    if (m_limits.quiet)
        return;
    if (m_lastLog.isValid() && m_lastLog.elapsed() < kRefusalLogIntervalMs) {
        ++m_unlogged;
        return;
    }
    QTextStream line(stderr);
    line << "Refused a connection from " << peer.toString() << ": too many " << reason << " (limits "
         << m_limits.maxPerAddress << " per address, " << m_limits.maxConnections << " in all)";
    if (m_unlogged > 0)
        line << "; " << m_unlogged << " more refused since the last such line";
    line << Qt::endl;
    m_unlogged = 0;
    m_lastLog.start();
}
