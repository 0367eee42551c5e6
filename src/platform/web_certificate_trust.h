#pragma once

#include <QList>
#include <QSslCertificate>
#include <QString>
#include <QVariant>

// The guest's web page runs in Qt WebEngine, whose TLS trust is Chromium's own (the system's and
// the user's NSS store), not the station's. A server whose CA the station was given (--extra-ca,
// the reference server at a rehearsal) would fail there, and putting that CA into the user's
// shared browser store would make every browser of the account trust it. Instead the page's
// certificate errors come here, and exactly such a chain is accepted.

// Whether `chain` (the server's certificate first) is one the station's own CAs vouch for, for
// `host`: it verifies for the host against the station's trust, and its top certificate is one
// of `roots` or was issued by one of them. Anything else, an empty chain or no roots is refused.
bool issuedByStationRoot(const QList<QSslCertificate> &chain, const QString &host, const QList<QSslCertificate> &roots);

// The certificate chain of a web engine certificate error as QML hands it over (a
// QWebEngineCertificateError value); empty when there is none or it cannot be read.
QList<QSslCertificate> webEngineCertificateChain(const QVariant &error);
