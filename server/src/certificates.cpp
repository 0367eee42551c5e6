#include "certificates.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSslCertificate>
#include <QTemporaryDir>

namespace {

bool runOpenssl(const QStringList &args, QString *error)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("openssl"), args);
    if (!p.waitForStarted()) {
        *error = QStringLiteral("cannot run openssl: %1").arg(p.errorString());
        return false;
    }
    p.waitForFinished(60000);
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        *error = QStringLiteral("openssl %1 failed: %2")
                     .arg(args.value(0), QString::fromLocal8Bit(p.readAll()).trimmed());
        return false;
    }
    return true;
}

// A certificate that is missing, unreadable or close to its end is made anew.
bool usable(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const auto certs = QSslCertificate::fromData(f.readAll(), QSsl::Pem);
    return !certs.isEmpty() && certs.first().expiryDate() > QDateTime::currentDateTimeUtc().addDays(7);
}

bool writeFile(const QString &path, const QByteArray &text)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(text) == text.size();
}

} // namespace

bool ensureCertificates(const QString &dataDir, TlsFiles *files, QString *error)
{
    QDir dir(dataDir);
    files->caCert = dir.filePath(QStringLiteral("ca.pem"));
    const QString caKey = dir.filePath(QStringLiteral("ca-key.pem"));
    files->serverCert = dir.filePath(QStringLiteral("server.pem"));
    files->serverKey = dir.filePath(QStringLiteral("server-key.pem"));

    const bool newCa = !usable(files->caCert) || !QFile::exists(caKey);
    if (newCa) {
        if (!runOpenssl({"req", "-x509", "-new", "-nodes", "-newkey", "ec", "-pkeyopt",
                         "ec_paramgen_curve:prime256v1", "-keyout", caKey, "-out", files->caCert,
                         "-days", "3650", "-subj", "/O=Quorvel Reference Server/CN=Quorvel Local CA",
                         "-addext", "basicConstraints=critical,CA:TRUE",
                         "-addext", "keyUsage=critical,keyCertSign,cRLSign"},
                        error))
            return false;
        QFile::setPermissions(caKey, QFile::ReadOwner | QFile::WriteOwner);
    }

    if (!newCa && usable(files->serverCert) && QFile::exists(files->serverKey))
        return true;

    QTemporaryDir tmp;
    if (!tmp.isValid()) {
        *error = QStringLiteral("no temporary directory for the certificate request");
        return false;
    }
    const QString csr = tmp.filePath(QStringLiteral("server.csr"));
    const QString ext = tmp.filePath(QStringLiteral("server.ext"));
    if (!writeFile(ext, "basicConstraints=critical,CA:FALSE\n"
                        "keyUsage=critical,digitalSignature,keyEncipherment\n"
                        "extendedKeyUsage=serverAuth\n"
                        "subjectAltName=DNS:localhost,IP:127.0.0.1,IP:::1\n")) {
        *error = QStringLiteral("cannot write %1").arg(ext);
        return false;
    }
    if (!runOpenssl({"req", "-new", "-nodes", "-newkey", "ec", "-pkeyopt",
                     "ec_paramgen_curve:prime256v1", "-keyout", files->serverKey, "-out", csr,
                     "-subj", "/O=Quorvel Reference Server/CN=localhost"},
                    error))
        return false;
    QFile::setPermissions(files->serverKey, QFile::ReadOwner | QFile::WriteOwner);
    return runOpenssl({"x509", "-req", "-in", csr, "-CA", files->caCert, "-CAkey", caKey,
                       "-CAcreateserial", "-CAserial", tmp.filePath(QStringLiteral("ca.srl")),
                       "-days", "825", "-sha256", "-extfile", ext, "-out", files->serverCert},
                      error);
}
