// The quorvel-server executable: start-up output, persistence, --reset and its request log.
#include "certificates.h"
#include "database.h"
#include "test_server.h"

#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

namespace {

// Holds what one started server process reports. A port of 0 means the Listening line never
// appeared, and each test checks for that before going on.
struct Running
{
    // QProcess cannot be copied or moved, so holding it through unique_ptr lets startServer return
    // Running by value.
    std::unique_ptr<QProcess> process;
    QString output;
    QString caPath;
    quint16 port = 0;
};

// Starts the server with --port 0 so it picks a free port. It then reads output until the
// Listening line appears and takes the port and the CA path from the text printed so far. Extra
// arguments are appended after the fixed ones.
Running startServer(const QString &dataDir, const QStringList &extra = {},
                    const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment())
{
    Running r;
    r.process = std::make_unique<QProcess>();
    // Merged channels put the CA line, the Listening line and the request log into one stream,
    // whichever channel the server writes them to.
    r.process->setProcessChannelMode(QProcess::MergedChannels);
    r.process->setProcessEnvironment(env);
    r.process->start(QStringLiteral(QUORVEL_SERVER_EXECUTABLE),
                     QStringList{"--data", dataDir, "--port", "0", "--large-event-guests", "50"} + extra);
    static const QRegularExpression listening(QStringLiteral("Listening: https://localhost:(\\d+)/"));
    static const QRegularExpression ca(QStringLiteral("^CA: (.+)$"), QRegularExpression::MultilineOption);
    // The loop also runs after the process has exited while unread bytes remain, so the final
    // output of a failed start is still collected for the message.
    while (r.process->state() != QProcess::NotRunning || r.process->bytesAvailable()) {
        // It waits only when nothing is buffered. If 120 s pass with no new output, the loop ends
        // and the port stays 0.
        if (!r.process->bytesAvailable() && !r.process->waitForReadyRead(120000))
            break;
        // Output is accumulated and matched as a whole, because the Listening line can arrive
        // split across two reads.
        r.output += QString::fromUtf8(r.process->readAll());
        const auto m = listening.match(r.output);
        if (m.hasMatch()) {
            r.port = quint16(m.captured(1).toUInt());
            // The CA line is looked for only once Listening has matched. MultilineOption makes ^
            // and $ match a single line of the accumulated text, and trimmed() drops a trailing
            // carriage return.
            r.caPath = ca.match(r.output).captured(1).trimmed();
            break;
        }
    }
    return r;
}

// Asks the process to stop, waits up to 60 s and appends what remains of its output. Tests use the
// returned text as the request log.
QString stop(Running &r)
{
    r.process->terminate();
    r.process->waitForFinished(60000);
    r.output += QString::fromUtf8(r.process->readAll());
    return r.output;
}

// A client for a server in another process, trusting only the printed CA.
Reply call(const Running &server, const QByteArray &method, const QString &path, const QByteArray &body = {},
           const QList<QPair<QByteArray, QByteArray>> &headers = {})
{
    QFile caFile(server.caPath);
    caFile.open(QIODevice::ReadOnly);
    // The test starts from the default configuration and replaces its CA list, so the printed CA
    // is the only one used for verification.
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    ssl.setCaCertificates(QSslCertificate::fromData(caFile.readAll(), QSsl::Pem));
    // Each call makes its own manager and event loop, so no connection is shared between calls.
    QNetworkAccessManager nam;
    QNetworkRequest request(QUrl(QStringLiteral("https://localhost:%1/%2").arg(server.port).arg(path)));
    request.setSslConfiguration(ssl);
    for (const auto &h : headers)
        request.setRawHeader(h.first, h.second);
    QNetworkReply *reply = nam.sendCustomRequest(request, method, body);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // The nested loop blocks until the reply finishes, with no timeout of its own.
    loop.exec();
    Reply r;
    // If no HTTP response came back, for example after a TLS failure, the attribute is empty and
    // the status reads as 0.
    r.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    r.body = reply->readAll();
    // The reply is deleted while its manager still exists, before both leave scope.
    delete reply;
    return r;
}

// Sends a password grant as a form with the client id and the given secret in a Basic header.
// Varying the secret lets tests see which one the server accepts.
Reply signInAs(const Running &server, const QByteArray &clientSecret)
{
    return call(server, "POST", QStringLiteral("auth/oauth/token"),
                "username=demo%40quorvel.example&password=quorvel-demo&scope=app&grant_type=password&tfaCode=",
                {{"Content-Type", "application/x-www-form-urlencoded"},
                 {"authorization", "Basic " + (QUORVEL_DEFAULT_CLIENT_ID ":" + clientSecret).toBase64()}});
}

QString signIn(const Running &server)
{
    // Gives an empty string when the answer has no access_token, so callers detect a failed
    // sign-in by checking isEmpty().
    return fromStd(signInAs(server, QUORVEL_DEFAULT_CLIENT_SECRET).json().value("access_token", ""));
}

QProcessEnvironment environmentWithSecret(const QString &secret)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The variable is always removed first so the runner's own environment cannot leak in. A null
    // QString leaves it unset, while an empty but non-null one sets it to empty.
    env.remove(QStringLiteral("QUORVEL_CLIENT_SECRET"));
    if (!secret.isNull())
        env.insert(QStringLiteral("QUORVEL_CLIENT_SECRET"), secret);
    return env;
}

int checkinCountOfSingleGuest(const Running &server, const QString &token)
{
    // The guest's code goes in base64 with an empty eventId.
    const Json body{{"data", QByteArray("QV-SINGLE-0001").toBase64().toStdString()}, {"eventId", ""}};
    const Reply r = call(server, "POST", QStringLiteral("apiExtern/events/visitors/checkinInfos"),
                         QByteArray::fromStdString(body.dump()),
                         {{"Content-Type", "application/json"}, {"authorization", "Bearer " + token.toUtf8()}});
    // Returns -1 when the answer has no checkinCount, so a failed lookup cannot pass for a count
    // of 0.
    return r.json().value("checkinCount", -1);
}

} // namespace

class TstServerProcess : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void startsAndPrintsTheCa();
    void caVouchesOnlyForTheServersNames();
    void dataSurvivesARestartUntilReset();
    void stopSignalKeepsEveryAnsweredCheckIn();
    void clientSecretComesFromTheFirstSourceGiven_data();
    void clientSecretComesFromTheFirstSourceGiven();
    void unusableClientSecretStopsTheStart_data();
    void unusableClientSecretStopsTheStart();

private:
    // Data and secret files the client secret cases share (sample data made once).
    QTemporaryDir m_shared;
    QString m_secretFile;
    QString m_emptyFile;
};

// Runs once before every test. The client-secret cases read these two files, and their data rows
// also use the paths.
void TstServerProcess::initTestCase()
{
    QVERIFY(m_shared.isValid());
    m_secretFile = m_shared.filePath(QStringLiteral("client-secret"));
    m_emptyFile = m_shared.filePath(QStringLiteral("empty"));
    QFile secret(m_secretFile);
    QVERIFY(secret.open(QIODevice::WriteOnly));
    // The trailing newline lets the file row check that the server drops it.
    secret.write("file-secret\n");
    secret.close();
    QFile empty(m_emptyFile);
    // Opening the file for writing creates it with no content. It is closed when the QFile leaves
    // scope.
    QVERIFY(empty.open(QIODevice::WriteOnly));
}

void TstServerProcess::startsAndPrintsTheCa()
{
    QTemporaryDir dir;
    Running server = startServer(dir.path());
    QVERIFY2(server.port != 0, qPrintable(server.output));
    // The CA file is placed in the data directory as ca.pem.
    QCOMPARE(server.caPath, dir.path() + QStringLiteral("/ca.pem"));

    QProcess print;
    // --print-ca-path must print the same path the running server reported, and then exit.
    print.start(QStringLiteral(QUORVEL_SERVER_EXECUTABLE), {"--data", dir.path(), "--print-ca-path"});
    QVERIFY(print.waitForFinished(60000));
    QCOMPARE(QString::fromUtf8(print.readAllStandardOutput()).trimmed(), server.caPath);

    const QString token = signIn(server);
    QVERIFY(!token.isEmpty());
    // A fresh data directory starts with no check-ins for this guest.
    QCOMPARE(checkinCountOfSingleGuest(server, token), 0);
    // A wrong bearer token is refused, and the refusal must appear in the log further down.
    QCOMPARE(call(server, "GET", QStringLiteral("auth/accounts"), {}, {{"authorization", "Bearer wrong"}}).status, 401);
    // A visitor id opens the guest's page without sign-in: it stays out of the log as well.
    const Json lookup{{"data", QByteArray("QV-SINGLE-0001").toBase64().toStdString()}, {"eventId", ""}};
    const QString visitorId = fromStd(call(server, "POST", QStringLiteral("apiExtern/events/visitors/checkinInfos"),
                                           QByteArray::fromStdString(lookup.dump()),
                                           {{"Content-Type", "application/json"}, {"authorization", "Bearer " + token.toUtf8()}})
                                          .json()["visitorId"]);
    QVERIFY(!visitorId.isEmpty());
    QCOMPARE(call(server, "GET", QStringLiteral("checkin/") + visitorId).status, 200);
    QCOMPARE(call(server, "GET", QStringLiteral("proxy/api/labels/visitorLabel/%1?type=main").arg(visitorId), {},
                  {{"authorization", "Bearer " + token.toUtf8()}}).status, 200);
    // A body refused while it arrives never reaches a handler; it is logged all the same.
    QCOMPARE(call(server, "POST", QStringLiteral("apiExtern/events/visitors/checkinInfos"),
                  QByteArray(5 * 1024 * 1024, ' '), {{"Content-Type", "application/json"}}).status, 413);

    // stop() returns all of the process output, which holds the request log lines checked below.
    const QString log = stop(server);
    // The visitor id in the path is written as *** in the log.
    QVERIFY2(log.contains(QStringLiteral("GET /checkin/*** 200")), qPrintable(log));
    QVERIFY(log.contains(QStringLiteral("GET /proxy/api/labels/visitorLabel/***?type=main 200")));
    // The id must not appear anywhere in the output, not only in the log lines.
    QVERIFY(!log.contains(visitorId));
    QVERIFY(log.contains(QStringLiteral("POST /apiExtern/events/visitors/checkinInfos 413")));
    // One line per request with method, path and status; never a secret.
    QVERIFY2(log.contains(QStringLiteral("POST /auth/oauth/token 200")), qPrintable(log));
    QVERIFY(log.contains(QStringLiteral("POST /apiExtern/events/visitors/checkinInfos 200")));
    QVERIFY(log.contains(QStringLiteral("GET /auth/accounts 401")));
    QVERIFY(!log.contains(QStringLiteral("quorvel-demo")));
    QVERIFY(!log.contains(token));
    QVERIFY(!log.contains(QStringLiteral(QUORVEL_DEFAULT_CLIENT_SECRET)));
}

namespace {
// A certificate for `name` signed by the data directory's CA, as someone holding its key could
// make one; empty when openssl failed.
QSslCertificate signedByTheCa(const QString &dataDir, const QString &name)
{
    // Writes a subjectAltName extension for the name. It then makes a key and request on P-256 and
    // signs the request with ca.pem and ca-key.pem from the data directory, keeping the serial
    // file in the temporary directory.
    QTemporaryDir tmp;
    const QString ext = tmp.filePath(QStringLiteral("ext"));
    QFile extFile(ext);
    if (!extFile.open(QIODevice::WriteOnly))
        return QSslCertificate();
    extFile.write("subjectAltName=DNS:" + name.toUtf8() + "\n");
    extFile.close();
    const QString key = tmp.filePath(QStringLiteral("key.pem"));
    const QString csr = tmp.filePath(QStringLiteral("req.csr"));
    const QString cert = tmp.filePath(QStringLiteral("cert.pem"));
    QProcess request;
    request.start(QStringLiteral("openssl"), {"req", "-new", "-nodes", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                                              "-keyout", key, "-out", csr, "-subj", "/CN=" + name});
    request.waitForFinished(60000);
    QProcess sign;
    sign.start(QStringLiteral("openssl"), {"x509", "-req", "-in", csr, "-CA", dataDir + "/ca.pem", "-CAkey", dataDir + "/ca-key.pem",
                                           "-CAcreateserial", "-CAserial", tmp.filePath(QStringLiteral("srl")), "-days", "30",
                                           "-extfile", ext, "-out", cert});
    sign.waitForFinished(60000);
    // fromPath gives an empty list when openssl wrote no certificate, and value(0) then returns a
    // null certificate.
    const QList<QSslCertificate> certs = QSslCertificate::fromPath(cert);
    return certs.value(0);
}

QByteArray contents(const QString &path)
{
    QFile f(path);
    // Returns an empty array when the file cannot be opened.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

// A station trusts the reference server's CA by --extra-ca; the CA must not let anyone with its
// key speak for other hosts.
void TstServerProcess::caVouchesOnlyForTheServersNames()
{
    QTemporaryDir dir;
    TlsFiles files;
    QString error;
    // The extra names are given in mixed case and include an IP address, on top of the names the
    // server uses by default.
    QVERIFY2(ensureCertificates(dir.path(), &files, &error, {QStringLiteral("Door.Example.org"), QStringLiteral("192.0.2.7")}),
             qPrintable(error));
    const QList<QSslCertificate> ca = QSslCertificate::fromPath(files.caCert);
    const QList<QSslCertificate> server = QSslCertificate::fromPath(files.serverCert);
    QCOMPARE(ca.size(), 1);
    QCOMPARE(server.size(), 1);
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setCaCertificates(ca);
    // Setting the default configuration is what makes QSslCertificate::verify below trust this CA.
    QSslConfiguration::setDefaultConfiguration(config);

    for (const QString &name : {QStringLiteral("localhost"), QStringLiteral("door.example.org"), QStringLiteral("127.0.0.1"),
                                QStringLiteral("192.0.2.7")})
        QVERIFY2(QSslCertificate::verify(server, name).isEmpty(), qPrintable(name));
    // A certificate the CA signs for a permitted name verifies. sub.localhost shows that names
    // below a permitted host are covered as well.
    for (const QString &name : {QStringLiteral("door.example.org"), QStringLiteral("sub.localhost")}) {
        const QSslCertificate inside = signedByTheCa(dir.path(), name);
        QVERIFY(!inside.isNull());
        QVERIFY2(QSslCertificate::verify({inside}, name).isEmpty(), qPrintable(name));
    }
    // Names outside the permitted set must fail even with a valid CA signature.
    // localhost.example.com shows that matching is not done by prefix.
    for (const QString &name : {QStringLiteral("bank.example.com"), QStringLiteral("localhost.example.com")}) {
        const QSslCertificate outside = signedByTheCa(dir.path(), name);
        QVERIFY(!outside.isNull());
        QVERIFY2(!QSslCertificate::verify({outside}, name).isEmpty(), qPrintable(name + QStringLiteral(" was trusted")));
    }

    // The same names keep the CA; other names, or a CA from before the constraints, replace it.
    const QByteArray first = contents(files.caCert);
    // The same two names in another order and case leave ca.pem byte for byte unchanged.
    QVERIFY(ensureCertificates(dir.path(), &files, &error, {QStringLiteral("192.0.2.7"), QStringLiteral("door.example.org")}));
    QCOMPARE(contents(files.caCert), first);
    // A different set of names makes a new CA.
    QVERIFY(ensureCertificates(dir.path(), &files, &error, {QStringLiteral("door.example.org")}));
    const QByteArray second = contents(files.caCert);
    QVERIFY(second != first);
    // Without the ca-names file the existing CA is treated as one made before the constraints, so
    // it is replaced.
    QVERIFY(QFile::remove(dir.filePath(QStringLiteral("ca-names"))));
    QVERIFY(ensureCertificates(dir.path(), &files, &error, {QStringLiteral("door.example.org")}));
    QVERIFY(contents(files.caCert) != second);

    // A name that would change what the certificate request says is refused.
    for (const QString &bad : {QStringLiteral("a b"), QStringLiteral("x,permitted;DNS:bank.example.com"), QStringLiteral("-x.org"),
                               QStringLiteral("x\ny")}) {
        QVERIFY2(!ensureCertificates(dir.path(), &files, &error, {bad}), qPrintable(bad));
        QVERIFY(error.contains(QStringLiteral("not a host name")));
    }
}

void TstServerProcess::dataSurvivesARestartUntilReset()
{
    QTemporaryDir dir;
    Running first = startServer(dir.path());
    QVERIFY2(first.port != 0, qPrintable(first.output));
    QFile ca(first.caPath);
    QVERIFY(ca.open(QIODevice::ReadOnly));
    const QByteArray caBefore = ca.readAll();
    ca.close();
    const QString token = signIn(first);
    // checkInBody and mainGuestRef come from the shared test helpers, and the body checks in the
    // main guest.
    const Json checkin = checkInBody(Json::array({mainGuestRef()}), Json::array());
    const Json lookup{{"data", QByteArray("QV-SINGLE-0001").toBase64().toStdString()}, {"eventId", ""}};
    const Reply found = call(first, "POST", QStringLiteral("apiExtern/events/visitors/checkinInfos"),
                             QByteArray::fromStdString(lookup.dump()),
                             {{"Content-Type", "application/json"}, {"authorization", "Bearer " + token.toUtf8()}});
    const QString id = fromStd(found.json()["visitorId"]);
    QCOMPARE(call(first, "POST", QStringLiteral("apiExtern/events/visitors/%1/checkInOut").arg(id),
                  QByteArray::fromStdString(checkin.dump()),
                  {{"Content-Type", "application/json"}, {"authorization", "Bearer " + token.toUtf8()}}).status,
             200);
    stop(first);

    Running second = startServer(dir.path());
    QVERIFY(second.port != 0);
    QVERIFY(ca.open(QIODevice::ReadOnly));
    // A restart on the same data directory reuses the CA rather than making a new one.
    QCOMPARE(ca.readAll(), caBefore);
    ca.close();
    // Tokens and check-ins are kept.
    QCOMPARE(checkinCountOfSingleGuest(second, token), 1);
    stop(second);

    // --reset clears the check-in. A fresh sign-in is used because the guest is looked up again on
    // the reset data.
    Running reset = startServer(dir.path(), {"--reset"});
    QVERIFY(reset.port != 0);
    QCOMPARE(checkinCountOfSingleGuest(reset, signIn(reset)), 0);
    stop(reset);
}

// systemd stops the server with SIGTERM, often while stations are checking guests in. Every
// check-in a station saw confirmed is in the database file by itself (a copy of the file, as a
// backup takes it, without the write-ahead log next to it), and the file is whole.
void TstServerProcess::stopSignalKeepsEveryAnsweredCheckIn()
{
    QTemporaryDir dir;
    Running server = startServer(dir.path());
    QVERIFY2(server.port != 0, qPrintable(server.output));
    const QString token = signIn(server);
    QVERIFY(!token.isEmpty());
    const QList<QPair<QByteArray, QByteArray>> headers{{"Content-Type", "application/json"},
                                                       {"authorization", "Bearer " + token.toUtf8()}};
    QStringList visitors;
    for (int i = 1; i <= 40; ++i) {
        // The number is padded to five digits, so i = 7 gives QV-K-00007, and all 40 codes are
        // looked up.
        const QByteArray code = QStringLiteral("QV-K-%1").arg(i, 5, 10, QChar(u'0')).toUtf8();
        const Json lookup{{"data", code.toBase64().toStdString()}, {"eventId", ""}};
        const Reply found = call(server, "POST", QStringLiteral("apiExtern/events/visitors/checkinInfos"),
                                 QByteArray::fromStdString(lookup.dump()), headers);
        visitors.append(fromStd(found.json().value("visitorId", "")));
        QVERIFY2(!visitors.last().isEmpty(), found.body.constData());
    }

    QFile caFile(server.caPath);
    QVERIFY(caFile.open(QIODevice::ReadOnly));
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    ssl.setCaCertificates(QSslCertificate::fromData(caFile.readAll(), QSsl::Pem));
    QNetworkAccessManager nam;
    // The replies are declared after nam, so they are destroyed before the manager that made them.
    std::vector<std::unique_ptr<QNetworkReply>> replies;
    const QByteArray body = QByteArray::fromStdString(checkInBody(Json::array({mainGuestRef()}), Json::array()).dump());
    for (const QString &id : std::as_const(visitors)) {
        QNetworkRequest request(
            QUrl(QStringLiteral("https://localhost:%1/apiExtern/events/visitors/%2/checkInOut").arg(server.port).arg(id)));
        request.setSslConfiguration(ssl);
        for (const auto &h : headers)
            request.setRawHeader(h.first, h.second);
        // All 40 posts are queued without waiting, so many are in flight when the stop signal
        // arrives.
        replies.emplace_back(nam.post(request, body));
    }
    // The signal comes while the check-ins are under way.
    QVERIFY(QTest::qWaitFor([&] { return replies.front()->isFinished(); }, 60000));
    server.process->terminate();
    // This waits until every reply has finished, whether it succeeded or failed.
    QVERIFY(QTest::qWaitFor([&] {
        return std::all_of(replies.begin(), replies.end(), [](const auto &r) { return r->isFinished(); });
    }, 60000));
    // It may have ended while the replies were awaited.
    const bool finished = server.process->state() == QProcess::NotRunning || server.process->waitForFinished(60000);
    server.output += QString::fromUtf8(server.process->readAll());
    QVERIFY2(finished, qPrintable(server.output));
    // A normal exit with code 0 and the "Stopped" line show that the stop signal led to an orderly
    // shutdown.
    QCOMPARE(server.process->exitStatus(), QProcess::NormalExit);
    QCOMPARE(server.process->exitCode(), 0);
    QVERIFY2(server.output.contains(QStringLiteral("\nStopped\n")), qPrintable(server.output));

    QTemporaryDir copyDir;
    const QString copy = copyDir.filePath(QStringLiteral("copy.sqlite"));
    // Only the main database file is copied, without the write-ahead log, so confirmed data must
    // already be in it.
    QVERIFY(QFile::copy(dir.filePath(QStringLiteral("quorvel-server.sqlite")), copy));
    Database db;
    QString error;
    QVERIFY2(db.open(copy, &error), qPrintable(error));
    // SQLite's integrity_check returns the single row "ok" when it finds no damage.
    QCOMPARE(db.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    int confirmed = 0;
    for (size_t i = 0; i < replies.size(); ++i) {
        // Only replies that came back with 200 are checked. Requests cut off by the stop may fail
        // and are skipped.
        if (replies[i]->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200)
            continue;
        ++confirmed;
        // Person index 0 of each confirmed guest must have checked_in set to 1 in the copy.
        QVERIFY2(db.scalar(QStringLiteral("SELECT checked_in FROM persons WHERE guest_id = ? AND idx = 0"),
                           {visitors[int(i)]}).toInt() == 1,
                 qPrintable(visitors[int(i)]));
    }
    // At least one confirmed check-in is needed, or the loop above would prove nothing.
    QVERIFY(confirmed > 0);
}

void TstServerProcess::clientSecretComesFromTheFirstSourceGiven_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("environment"); // QUORVEL_CLIENT_SECRET; null: not set
    QTest::addColumn<QByteArray>("accepted");

    const QByteArray builtIn = QUORVEL_DEFAULT_CLIENT_SECRET;
    const QStringList onLine{"--client-secret", "line-secret"};
    const QStringList inFile{"--client-secret-file", m_secretFile};
    // With no argument and the variable unset, only the build's default secret works.
    QTest::newRow("the build's default") << QStringList() << QString() << builtIn;
    QTest::newRow("command line") << onLine << QString() << QByteArray("line-secret");
    // The file holds a trailing newline, yet the accepted secret is the text without it.
    QTest::newRow("file, without its line break") << inFile << QString() << QByteArray("file-secret");
    QTest::newRow("environment") << QStringList() << QStringLiteral("env-secret") << QByteArray("env-secret");
    // The command line and the file each take precedence over the environment.
    QTest::newRow("command line before environment") << onLine << QStringLiteral("env-secret") << QByteArray("line-secret");
    QTest::newRow("file before environment") << inFile << QStringLiteral("env-secret") << QByteArray("file-secret");
}

void TstServerProcess::clientSecretComesFromTheFirstSourceGiven()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, environment);
    QFETCH(QByteArray, accepted);
    // Every row runs on the shared data directory, so sample data is created once and reused.
    Running server = startServer(m_shared.path(), arguments, environmentWithSecret(environment));
    QVERIFY2(server.port != 0, qPrintable(server.output));
    QCOMPARE(signInAs(server, accepted).status, 200);
    // Each candidate secret other than the accepted one must be refused with 401.
    for (const QByteArray other : {QByteArray(QUORVEL_DEFAULT_CLIENT_SECRET), QByteArray("line-secret"),
                                   QByteArray("file-secret"), QByteArray("env-secret")}) {
        if (other != accepted)
            QCOMPARE(signInAs(server, other).status, 401);
    }
    const QString log = stop(server);
    // The accepted secret must not appear anywhere in the output.
    QVERIFY(!log.contains(QString::fromUtf8(accepted)));
}

void TstServerProcess::unusableClientSecretStopsTheStart_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("environment");

    QTest::newRow("file missing") << QStringList{"--client-secret-file", m_shared.filePath("missing")} << QString();
    QTest::newRow("file empty") << QStringList{"--client-secret-file", m_emptyFile} << QString();
    // An empty but non-null QString sets the variable to an empty value, unlike the null rows that
    // leave it unset.
    QTest::newRow("environment empty") << QStringList() << QString("");
    QTest::newRow("command line and file at once")
        << QStringList{"--client-secret", "line-secret", "--client-secret-file", m_secretFile} << QString();
}

void TstServerProcess::unusableClientSecretStopsTheStart()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, environment);
    // startServer is not used here because it waits for a Listening line. This process is expected
    // to exit before that.
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setProcessEnvironment(environmentWithSecret(environment));
    process.start(QStringLiteral(QUORVEL_SERVER_EXECUTABLE),
                  QStringList{"--data", m_shared.path(), "--port", "0", "--large-event-guests", "50"} + arguments);
    QVERIFY(process.waitForFinished(60000));
    const QString output = QString::fromUtf8(process.readAll());
    // Exit code 2 marks the refused start, and the message must name the client secret.
    QCOMPARE(process.exitCode(), 2);
    QVERIFY2(output.contains(QStringLiteral("client secret")), qPrintable(output));
    QVERIFY(!output.contains(QStringLiteral("Listening")));
    // The refusal must not echo either secret given on the command line or in the file.
    QVERIFY(!output.contains(QStringLiteral("line-secret")) && !output.contains(QStringLiteral("file-secret")));
}

QTEST_GUILESS_MAIN(TstServerProcess)
#include "tst_server_process.moc"
