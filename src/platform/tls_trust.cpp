#include "tls_trust.h"

#include "base/exceptions.h"

#include <QFile>
#include <QSslCertificate>
#include <QSslConfiguration>

int addTrustedRootCertificates(const QByteArray &pem, const QString &origin)
{
    const QList<QSslCertificate> certificates = QSslCertificate::fromData(pem, QSsl::Pem);
    if (certificates.isEmpty())
        throw StationException(QStringLiteral("No PEM certificate in ") + origin);

    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    // Adding to a configuration switches off the on-demand loading of the system roots, so the
    // system roots are put in explicitly; later additions find them already there.
    QList<QSslCertificate> trusted = configuration.caCertificates();
    if (trusted.isEmpty())
        trusted = QSslConfiguration::systemCaCertificates();
    for (const QSslCertificate &certificate : certificates)
        if (!trusted.contains(certificate))
            trusted.append(certificate);
    configuration.setCaCertificates(trusted);
    QSslConfiguration::setDefaultConfiguration(configuration);
    return static_cast<int>(certificates.size());
}

int addTrustedRootCertificateFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw StationException(QStringLiteral("Cannot read certificate file ") + path + QStringLiteral(": ") + file.errorString());
    return addTrustedRootCertificates(file.readAll(), path);
}
