#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QHostAddress>
#include <QSslConfiguration>
#include <QTcpServer>

class QSslSocket;

// Accepts connections and runs their TLS handshakes itself, so that a connection still in its
// handshake (or one that never starts it) holds up nobody: accepting never waits for a
// handshake, each handshake has its own deadline, and the connections of one client address,
// and of all together, are capped. Connections over a cap are closed as soon as they come.
// A connection reaches the pending queue (and the HTTP server) once it is encrypted.
class TlsListener : public QTcpServer
{
    Q_OBJECT
public:
    struct Limits
    {
        int handshakeTimeoutMs = 5000;
        int maxConnections = 1024;
        int maxPerAddress = 64;
        bool quiet = false; // no lines about refused connections
    };

    TlsListener(const QSslConfiguration &tls, const Limits &limits, QObject *parent = nullptr);

    // Connections open now, in their handshake or after it.
    int connectionCount() const { return m_total; }
    // Ends every connection that has not finished its handshake.
    void abortHandshakes();

    // The key a client address is counted under (connections here, failed sign-ins too): the
    // address, for IPv6 its /64 network (a client can pick any address of it).
    static QByteArray addressKey(const QHostAddress &peer);

signals:
    // A new connection, before its handshake starts: watchers connected here see its first
    // decrypted byte.
    void accepted(QSslSocket *socket);
    // A connection ended (it may have been handed on; counts are down already).
    void connectionClosed();

protected:
    void incomingConnection(qintptr handle) override;

private:
    // One line now and then, however many connections are refused.
    void logRefusal(const QHostAddress &peer, const char *reason);

    QSslConfiguration m_tls;
    Limits m_limits;
    int m_total = 0;
    QHash<QByteArray, int> m_perAddress;
    QElapsedTimer m_lastLog;
    int m_unlogged = 0;
};
