#pragma once

#include "attempt_limiter.h"

#include <QByteArray>
#include <QHostAddress>
#include <QStringList>
#include <QString>

#include <functional>

// Everything the command line can change. Defaults suit a demo on one machine.
struct ServerConfig
{
    QString dataDir;
    QHostAddress address = QHostAddress::LocalHost;
    // Names besides localhost and loopback that stations reach the server by (host names, IP
    // addresses): the server certificate carries them, and its CA may vouch for nothing else.
    QStringList hostNames;
    quint16 port = 8443;
    qint64 tokenLifetimeSeconds = 24 * 60 * 60;
    qint64 refreshLifetimeSeconds = 30 * 24 * 60 * 60;
    QByteArray clientId = QUORVEL_DEFAULT_CLIENT_ID;
    QByteArray clientSecret = QUORVEL_DEFAULT_CLIENT_SECRET;
    bool reset = false;
    // Size of the large sample event; tests may shrink it, demos keep the default.
    int largeEventGuests = 20000;
    // PBKDF2 iterations of the passwords the server stores (about 130 ms a check at the
    // default); tests that sign in often may lower it.
    int passwordHashIterations = 60000;
    // Bodies above this size are refused while they arrive, before they are buffered.
    qsizetype maxBodyBytes = 4 * 1024 * 1024;
    // Request line and headers together; more is refused the same way.
    qsizetype maxHeadBytes = 64 * 1024;
    // A connection that sends nothing (and has no answer under way) for this long is closed.
    int idleTimeoutMs = 30 * 1000;
    // From a connection's start to the end of its TLS handshake.
    int handshakeTimeoutMs = 5 * 1000;
    // Connections open at once, from one client address (IPv6: one /64 network) and in all;
    // one more is closed as soon as it comes.
    int maxConnectionsPerAddress = 64;
    int maxConnections = 1024;
    // From the first byte of a request's head to its end.
    int headTimeoutMs = 10 * 1000;
    // A body still arriving after the grace ends its connection when it has come at less than
    // the rate on average.
    int bodyGraceMs = 10 * 1000;
    qint64 minBodyBytesPerSecond = 1024;
    // On a signal to stop: how long requests under way may take to be answered.
    int stopGraceMs = 5 * 1000;
    // After a refusal while a request arrives: how long its client may still send (into the
    // void) before the connection ends, so that it gets to read the answer.
    int refusalLingerMs = 1000;
    // Failed password sign-ins per account (e-mail address) and per client address.
    AttemptLimiter::Policy accountAttempts{5, 1000, 15 * 60 * 1000, 60 * 60 * 1000};
    AttemptLimiter::Policy addressAttempts{20, 1000, 15 * 60 * 1000, 60 * 60 * 1000};
    // Milliseconds of a monotonic clock for the sign-in delays; empty for the system's.
    // Tests set their own to move time on without waiting.
    std::function<qint64()> clock;
    bool quiet = false;
};
