#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QString>

// Everything the command line can change. Defaults suit a demo on one machine.
struct ServerConfig
{
    QString dataDir;
    QHostAddress address = QHostAddress::LocalHost;
    quint16 port = 8443;
    qint64 tokenLifetimeSeconds = 24 * 60 * 60;
    qint64 refreshLifetimeSeconds = 30 * 24 * 60 * 60;
    QByteArray clientId = QUORVEL_DEFAULT_CLIENT_ID;
    QByteArray clientSecret = QUORVEL_DEFAULT_CLIENT_SECRET;
    bool reset = false;
    // Size of the large sample event; tests may shrink it, demos keep the default.
    int largeEventGuests = 20000;
    // Bodies above this size are refused before they are parsed.
    qsizetype maxBodyBytes = 4 * 1024 * 1024;
    bool quiet = false;
};
