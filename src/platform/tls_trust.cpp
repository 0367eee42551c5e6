#include "tls_trust.h"

#include "base/exceptions.h"

#include <QFile>
#include <QFuture>
#include <QList>
#include <QPromise>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <functional>
#include <future>
#include <optional>
#include <qcoro/qcorofuture.h>

namespace {
QList<QSslCertificate> added;

QList<QSslCertificate> parsed(const QByteArray &pem, const QString &origin)
{
    const QList<QSslCertificate> certificates = QSslCertificate::fromData(pem, QSsl::Pem);
    if (certificates.isEmpty())
        throw StationException(QStringLiteral("No PEM certificate in ") + origin);
    for (const QSslCertificate &certificate : certificates)
        if (!added.contains(certificate))
            added.append(certificate);
    return certificates;
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw StationException(QStringLiteral("Cannot read certificate file ") + path + QStringLiteral(": ") + file.errorString());
    return file.readAll();
}

// The system's trusted roots. Distributions keep them twice: one bundle file and one file per
// root in the same folder. Qt reads every file of the folder and so parses each root twice, which
// is most of its cost; the bundle alone holds them all. Without a known bundle, Qt's own reading.
QList<QSslCertificate> readSystemRoots()
{
    QStringList bundles;
    if (const QString chosen = qEnvironmentVariable("SSL_CERT_FILE"); !chosen.isEmpty())
        bundles << chosen;
    bundles << QStringLiteral("/etc/ssl/certs/ca-certificates.crt") // Debian, Ubuntu, Arch
            << QStringLiteral("/etc/pki/tls/certs/ca-bundle.crt")  // Fedora, RHEL
            << QStringLiteral("/etc/ssl/ca-bundle.pem")            // openSUSE
            << QStringLiteral("/etc/ssl/cert.pem");                // Alpine
    for (const QString &bundle : std::as_const(bundles)) {
        const QList<QSslCertificate> roots = QSslCertificate::fromPath(bundle, QSsl::Pem);
        if (!roots.isEmpty())
            return roots;
    }
    return QSslConfiguration::systemCaCertificates();
}

void trust(const QList<QSslCertificate> &certificates, const std::function<QList<QSslCertificate>()> &systemRoots)
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    // Adding to a configuration switches off the on-demand loading of the system roots, so the
    // system roots are put in explicitly; later additions find them already there.
    QList<QSslCertificate> trusted = configuration.caCertificates();
    if (trusted.isEmpty())
        trusted = systemRoots();
    for (const QSslCertificate &certificate : certificates)
        if (!trusted.contains(certificate))
            trusted.append(certificate);
    configuration.setCaCertificates(trusted);
    QSslConfiguration::setDefaultConfiguration(configuration);
}

// What the *Soon functions started: the system's roots being loaded, and the certificates to add.
struct Pending
{
    // Awaitable on the user-interface thread without blocking it.
    QFuture<QList<QSslCertificate>> systemRoots;
    // The worker itself: an async future joins it at the latest when the process ends, so it never
    // outlives the TLS back end it reads from.
    std::future<void> worker;
    QList<QSslCertificate> certificates;
};
std::optional<Pending> pending;

int trustSoon(const QList<QSslCertificate> &certificates)
{
    if (!pending) {
        pending.emplace();
        QPromise<QList<QSslCertificate>> promise;
        pending->systemRoots = promise.future();
        pending->worker = std::async(std::launch::async, [promise = std::move(promise)]() mutable {
            promise.start();
            promise.addResult(readSystemRoots());
            promise.finish();
        });
    }
    pending->certificates += certificates;
    return static_cast<int>(certificates.size());
}
} // namespace

int addTrustedRootCertificates(const QByteArray &pem, const QString &origin)
{
    const QList<QSslCertificate> certificates = parsed(pem, origin);
    trust(certificates, readSystemRoots);
    return static_cast<int>(certificates.size());
}

int addTrustedRootCertificateFile(const QString &path)
{
    return addTrustedRootCertificates(readFile(path), path);
}

int addTrustedRootCertificatesSoon(const QByteArray &pem, const QString &origin)
{
    return trustSoon(parsed(pem, origin));
}

int addTrustedRootCertificateFileSoon(const QString &path)
{
    return trustSoon(parsed(readFile(path), path));
}

QList<QSslCertificate> addedTrustedRoots()
{
    return added;
}

void awaitTrustedRoots()
{
    if (!pending)
        return;
    Pending started = std::move(*pending);
    pending.reset();
    started.worker.get();
    trust(started.certificates, [&started] { return started.systemRoots.result(); });
}

QCoro::Task<void> trustedRootsLoaded()
{
    if (pending && !pending->systemRoots.isFinished()) {
        QFuture<QList<QSslCertificate>> roots = pending->systemRoots;
        co_await roots;
    }
    awaitTrustedRoots();
}
