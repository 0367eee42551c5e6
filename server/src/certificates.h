#pragma once

#include <QString>

// The local certificate authority and the server certificate it signs. They are made
// once per data directory with the openssl command-line tool and reused afterwards.
struct TlsFiles
{
    QString caCert;     // DATA/ca.pem: what a client has to trust
    QString serverCert; // DATA/server.pem: for localhost and 127.0.0.1
    QString serverKey;  // DATA/server-key.pem
};

// Creates whatever is missing (or expired) in dataDir. Returns false with a reason.
bool ensureCertificates(const QString &dataDir, TlsFiles *files, QString *error);
