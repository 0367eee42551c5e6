#pragma once

#include <QByteArray>
#include <QString>

// Adds the PEM certificates to the process-wide default TLS configuration, on top of the
// system's roots, so every HTTPS connection made afterwards trusts them too. Returns the number
// of certificates added; throws StationException when the data holds none.
int addTrustedRootCertificates(const QByteArray &pem, const QString &origin);

// The same for a file on disk (the --extra-ca option).
int addTrustedRootCertificateFile(const QString &path);
