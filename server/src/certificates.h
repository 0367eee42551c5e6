#pragma once

#include <QString>
#include <QStringList>

// The local certificate authority and the server certificate it signs. They are made
// once per data directory with the openssl command-line tool and reused afterwards.
struct TlsFiles
{
    QString caCert;     // DATA/ca.pem: what a client has to trust
    QString serverCert; // DATA/server.pem: for localhost, the loopback addresses and the host names
    QString serverKey;  // DATA/server-key.pem
};

// Creates whatever is missing (or expired) in dataDir. Returns false with a reason.
//
// The CA may only vouch for the names the server answers to: localhost, the loopback addresses
// and `hostNames` (DNS names or IP addresses, e.g. the --host-name given and a --listen address
// other than loopback). Its name constraints say so, so a client that trusts it (a station's
// --extra-ca) trusts nothing else with it, even if its key got out. The names it was made for are
// kept beside it ("ca-names"); other names, or a CA made before it carried constraints, mean a
// new CA and server certificate.
bool ensureCertificates(const QString &dataDir, TlsFiles *files, QString *error, const QStringList &hostNames = {});
