#pragma once

#include <QByteArray>
#include <QList>
#include <QSslCertificate>
#include <QString>
#include <qcoro/qcorotask.h>

// Adds the PEM certificates to the process-wide default TLS configuration, on top of the
// system's roots, so every HTTPS connection made afterwards trusts them too. Returns the number
// of certificates added; throws StationException when the data holds none.
int addTrustedRootCertificates(const QByteArray &pem, const QString &origin);

// The same for a file on disk (the --extra-ca option).
int addTrustedRootCertificateFile(const QString &path);

// The same, for the start: the PEM data is read at once (and throws the same way), but the
// system's roots, whose parsing is the slow part (over 100 ms on a small machine), load on a
// worker thread while the user interface is built. The default configuration receives them,
// with the certificates given here, at the first awaitTrustedRoots().
int addTrustedRootCertificatesSoon(const QByteArray &pem, const QString &origin);
int addTrustedRootCertificateFileSoon(const QString &path);

// The certificates added by the functions above (the station's own CAs, e.g. --extra-ca), without
// the system's roots. The guest's web page trusts these by its own means: its engine has a store
// of its own, which the station never writes to.
QList<QSslCertificate> addedTrustedRoots();

// Completes what the two functions above started, waiting for the worker if it is still busy;
// returns at once when nothing is pending. Called on the thread that owns the requests.
void awaitTrustedRoots();

// The same without blocking that thread: resumes once the worker has finished. The HTTP client
// awaits it before every request, so a request made early in the start (while the window is
// still being built) does not hold up the user interface.
QCoro::Task<void> trustedRootsLoaded();
