/*
 * Keeps a local certificate authority and a server certificate in the data directory, making them
 * with the openssl command-line tool when needed. ensureCertificates first builds and validates
 * the list of names, then makes a new CA if its certificate is missing or within seven days of
 * expiry, its key is missing, or the recorded name list in "ca-names" differs. A new CA always
 * forces a new server certificate. The CA carries name constraints and the server certificate
 * carries subject alternative names, both derived from the same list.
 */
#include "certificates.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QRegularExpression>
#include <QSslCertificate>
#include <QTemporaryDir>
#include <algorithm>

namespace {

bool runOpenssl(const QStringList &args, QString *error)
{
    // Merged channels put openssl's error output into readAll(), so the failure text ends up in
    // the error message, prefixed by the subcommand (the first argument).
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
    // A certificate counts as usable only if the file parses as PEM and the first certificate in
    // it is valid for more than seven more days from now.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const auto certs = QSslCertificate::fromData(f.readAll(), QSsl::Pem);
    return !certs.isEmpty() && certs.first().expiryDate() > QDateTime::currentDateTimeUtc().addDays(7);
}

bool writeFile(const QString &path, const QByteArray &text)
{
    QFile f(path);
    // True only when the file opened and every byte of the text was written.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(text) == text.size();
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The names the CA and the server certificate are for, in a stable order: the loopback ones
// first, then the configured ones, each once.
QStringList scopeOf(const QStringList &hostNames)
{
    QStringList names{QStringLiteral("localhost"), QStringLiteral("127.0.0.1"), QStringLiteral("::1")};
    QStringList extra;
    for (const QString &name : hostNames) {
        const QString trimmed = name.trimmed().toLower();
        if (!trimmed.isEmpty() && !names.contains(trimmed) && !extra.contains(trimmed))
            extra.append(trimmed);
    }
    extra.sort();
    return names + extra;
}

bool isAddress(const QString &name)
{
    // setAddress succeeds only for an IPv4 or IPv6 literal, so host names fall to the DNS branch
    // in the callers.
    return QHostAddress().setAddress(name);
}

// The CA may sign for these and nothing else: every loopback address, localhost, the host names.
QString nameConstraints(const QStringList &scope)
{
    QStringList permitted{QStringLiteral("permitted;DNS:localhost"), QStringLiteral("permitted;IP:127.0.0.0/255.0.0.0"),
                          QStringLiteral("permitted;IP:::1/ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff")};
    for (const QString &name : scope) {
        if (name == QLatin1String("localhost") || name == QLatin1String("127.0.0.1") || name == QLatin1String("::1"))
            continue;
        const QHostAddress address(name);
        if (address.isNull())
            permitted.append(QStringLiteral("permitted;DNS:") + name);
        else if (address.protocol() == QAbstractSocket::IPv4Protocol)
            permitted.append(QStringLiteral("permitted;IP:%1/255.255.255.255").arg(address.toString()));
        else
            permitted.append(QStringLiteral("permitted;IP:%1/ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff").arg(address.toString()));
    }
    return QStringLiteral("nameConstraints=critical,") + permitted.join(QLatin1Char(','));
}

QString subjectAltNames(const QStringList &scope)
{
    QStringList names;
    for (const QString &name : scope)
        names.append((isAddress(name) ? QStringLiteral("IP:") : QStringLiteral("DNS:")) + name);
    return QStringLiteral("subjectAltName=") + names.join(QLatin1Char(','));
}

// Only names a certificate can carry: an IP address, or labels of letters, digits and inner
// hyphens joined by dots. Anything else would change what the openssl configuration says.
bool validHostName(const QString &name)
{
    // Addresses pass first. A name must be at most 253 characters, and each dot-separated label 1
    // to 63 lowercase letters, digits or inner hyphens. An empty label, as in "a..b" or a trailing
    // dot, fails.
    if (isAddress(name))
        return true;
    if (name.isEmpty() || name.size() > 253)
        return false;
    static const QRegularExpression label(QStringLiteral("^[a-z0-9]([a-z0-9-]{0,61}[a-z0-9])?$"));
    const QStringList labels = name.split(QLatin1Char('.'));
    return std::all_of(labels.begin(), labels.end(), [](const QString &part) { return label.match(part).hasMatch(); });
}

} // namespace

bool ensureCertificates(const QString &dataDir, TlsFiles *files, QString *error, const QStringList &hostNames)
{
    QDir dir(dataDir);
    files->caCert = dir.filePath(QStringLiteral("ca.pem"));
    const QString caKey = dir.filePath(QStringLiteral("ca-key.pem"));
    files->serverCert = dir.filePath(QStringLiteral("server.pem"));
    files->serverKey = dir.filePath(QStringLiteral("server-key.pem"));

    const QString namesFile = dir.filePath(QStringLiteral("ca-names"));
    const QStringList scope = scopeOf(hostNames);
    // Every name is validated before any file is touched, so a bad name leaves the existing
    // certificates as they were.
    for (const QString &name : scope) {
        if (!validHostName(name)) {
            *error = QStringLiteral("not a host name or IP address: %1").arg(name);
            return false;
        }
    }
    const QByteArray scopeText = scope.join(QLatin1Char('\n')).toUtf8() + '\n';

    const bool newCa = !usable(files->caCert) || !QFile::exists(caKey) || readFile(namesFile) != scopeText;
    if (newCa) {
        // The CA gets an unencrypted P-256 key, ten years of validity, and the CA, key-usage and
        // name-constraint extensions.
        if (!runOpenssl({"req", "-x509", "-new", "-nodes", "-newkey", "ec", "-pkeyopt",
                         "ec_paramgen_curve:prime256v1", "-keyout", caKey, "-out", files->caCert,
                         "-days", "3650", "-subj", "/O=Quorvel Reference Server/CN=Quorvel Local CA",
                         "-addext", "basicConstraints=critical,CA:TRUE",
                         "-addext", "keyUsage=critical,keyCertSign,cRLSign",
                         "-addext", nameConstraints(scope)},
                        error))
            return false;
        QFile::setPermissions(caKey, QFile::ReadOwner | QFile::WriteOwner);
        // The name list is written only after the CA was made. If openssl failed, the stored list
        // is unchanged, so with the new names the next run still finds a mismatch and tries again.
        if (!writeFile(namesFile, scopeText)) {
            *error = QStringLiteral("cannot write %1").arg(namesFile);
            return false;
        }
    }

    // The server certificate is kept only if the CA was kept too; one signed by a replaced CA
    // would not chain to the new one.
    if (!newCa && usable(files->serverCert) && QFile::exists(files->serverKey))
        return true;

    // Holds the request, the extension file and the serial file; QTemporaryDir deletes them when
    // it goes out of scope.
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
                        + subjectAltNames(scope).toUtf8() + "\n")) {
        *error = QStringLiteral("cannot write %1").arg(ext);
        return false;
    }
    // Makes a fresh server key and request. The subject names only localhost; the other names come
    // from subjectAltName in the extension file.
    if (!runOpenssl({"req", "-new", "-nodes", "-newkey", "ec", "-pkeyopt",
                     "ec_paramgen_curve:prime256v1", "-keyout", files->serverKey, "-out", csr,
                     "-subj", "/O=Quorvel Reference Server/CN=localhost"},
                    error))
        return false;
    QFile::setPermissions(files->serverKey, QFile::ReadOwner | QFile::WriteOwner);
    // Signs for 825 days with the extension file. The serial file is created anew in the temporary
    // directory, so nothing of it stays in the data directory.
    return runOpenssl({"x509", "-req", "-in", csr, "-CA", files->caCert, "-CAkey", caKey,
                       "-CAcreateserial", "-CAserial", tmp.filePath(QStringLiteral("ca.srl")),
                       "-days", "825", "-sha256", "-extfile", ext, "-out", files->serverCert},
                      error);
}
