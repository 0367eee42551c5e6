#include "tls_trust.h"

#include "base/exceptions.h"

#include <QFile>
#include <QList>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <functional>
#include <future>
#include <optional>

namespace {
QList<QSslCertificate> parsed(const QByteArray &pem, const QString &origin)
{
    const QList<QSslCertificate> certificates = QSslCertificate::fromData(pem, QSsl::Pem);
    if (certificates.isEmpty())
        throw StationException(QStringLiteral("No PEM certificate in ") + origin);
    return certificates;
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw StationException(QStringLiteral("Cannot read certificate file ") + path + QStringLiteral(": ") + file.errorString());
    return file.readAll();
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
    std::future<QList<QSslCertificate>> systemRoots;
    QList<QSslCertificate> certificates;
};
std::optional<Pending> pending;

int trustSoon(const QList<QSslCertificate> &certificates)
{
    if (!pending) {
        pending.emplace();
        pending->systemRoots = std::async(std::launch::async, [] { return QSslConfiguration::systemCaCertificates(); });
    }
    pending->certificates += certificates;
    return static_cast<int>(certificates.size());
}
} // namespace

int addTrustedRootCertificates(const QByteArray &pem, const QString &origin)
{
    const QList<QSslCertificate> certificates = parsed(pem, origin);
    trust(certificates, [] { return QSslConfiguration::systemCaCertificates(); });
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

void awaitTrustedRoots()
{
    if (!pending)
        return;
    Pending started = std::move(*pending);
    pending.reset();
    trust(started.certificates, [&started] { return started.systemRoots.get(); });
}
