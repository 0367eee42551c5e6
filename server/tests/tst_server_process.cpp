// The quorvel-server executable: start-up output, persistence, --reset and its request log.
#include "test_server.h"

#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

namespace {

struct Running
{
    std::unique_ptr<QProcess> process;
    QString output;
    QString caPath;
    quint16 port = 0;
};

Running startServer(const QString &dataDir, const QStringList &extra = {})
{
    Running r;
    r.process = std::make_unique<QProcess>();
    r.process->setProcessChannelMode(QProcess::MergedChannels);
    r.process->start(QStringLiteral(QUORVEL_SERVER_EXECUTABLE),
                     QStringList{"--data", dataDir, "--port", "0", "--large-event-guests", "50"} + extra);
    static const QRegularExpression listening(QStringLiteral("Listening: https://localhost:(\\d+)/"));
    static const QRegularExpression ca(QStringLiteral("^CA: (.+)$"), QRegularExpression::MultilineOption);
    while (r.process->state() != QProcess::NotRunning || r.process->bytesAvailable()) {
        if (!r.process->bytesAvailable() && !r.process->waitForReadyRead(120000))
            break;
        r.output += QString::fromUtf8(r.process->readAll());
        const auto m = listening.match(r.output);
        if (m.hasMatch()) {
            r.port = quint16(m.captured(1).toUInt());
            r.caPath = ca.match(r.output).captured(1).trimmed();
            break;
        }
    }
    return r;
}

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
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    ssl.setCaCertificates(QSslCertificate::fromData(caFile.readAll(), QSsl::Pem));
    QNetworkAccessManager nam;
    QNetworkRequest request(QUrl(QStringLiteral("https://localhost:%1/%2").arg(server.port).arg(path)));
    request.setSslConfiguration(ssl);
    for (const auto &h : headers)
        request.setRawHeader(h.first, h.second);
    QNetworkReply *reply = nam.sendCustomRequest(request, method, body);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    Reply r;
    r.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    r.body = reply->readAll();
    delete reply;
    return r;
}

QString signIn(const Running &server)
{
    const Reply r = call(server, "POST", QStringLiteral("auth/oauth/token"),
                         "username=demo%40quorvel.example&password=quorvel-demo&scope=app&grant_type=password&tfaCode=",
                         {{"Content-Type", "application/x-www-form-urlencoded"},
                          {"authorization", "Basic " + QByteArray(QUORVEL_DEFAULT_CLIENT_ID ":" QUORVEL_DEFAULT_CLIENT_SECRET).toBase64()}});
    return fromStd(r.json().value("access_token", ""));
}

int checkinCountOfSingleGuest(const Running &server, const QString &token)
{
    const Json body{{"data", QByteArray("QV-SINGLE-0001").toBase64().toStdString()}, {"eventId", ""}};
    const Reply r = call(server, "POST", QStringLiteral("apiExtern/events/visitors/checkinInfos"),
                         QByteArray::fromStdString(body.dump()),
                         {{"Content-Type", "application/json"}, {"authorization", "Bearer " + token.toUtf8()}});
    return r.json().value("checkinCount", -1);
}

} // namespace

class TstServerProcess : public QObject
{
    Q_OBJECT
private slots:
    void startsAndPrintsTheCa();
    void dataSurvivesARestartUntilReset();
};

void TstServerProcess::startsAndPrintsTheCa()
{
    QTemporaryDir dir;
    Running server = startServer(dir.path());
    QVERIFY2(server.port != 0, qPrintable(server.output));
    QCOMPARE(server.caPath, dir.path() + QStringLiteral("/ca.pem"));

    QProcess print;
    print.start(QStringLiteral(QUORVEL_SERVER_EXECUTABLE), {"--data", dir.path(), "--print-ca-path"});
    QVERIFY(print.waitForFinished(60000));
    QCOMPARE(QString::fromUtf8(print.readAllStandardOutput()).trimmed(), server.caPath);

    const QString token = signIn(server);
    QVERIFY(!token.isEmpty());
    QCOMPARE(checkinCountOfSingleGuest(server, token), 0);
    QCOMPARE(call(server, "GET", QStringLiteral("auth/accounts"), {}, {{"authorization", "Bearer wrong"}}).status, 401);

    const QString log = stop(server);
    // One line per request with method, path and status; never a secret.
    QVERIFY2(log.contains(QStringLiteral("POST /auth/oauth/token 200")), qPrintable(log));
    QVERIFY(log.contains(QStringLiteral("POST /apiExtern/events/visitors/checkinInfos 200")));
    QVERIFY(log.contains(QStringLiteral("GET /auth/accounts 401")));
    QVERIFY(!log.contains(QStringLiteral("quorvel-demo")));
    QVERIFY(!log.contains(token));
    QVERIFY(!log.contains(QStringLiteral(QUORVEL_DEFAULT_CLIENT_SECRET)));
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
    QCOMPARE(ca.readAll(), caBefore);
    ca.close();
    // Tokens and check-ins are kept.
    QCOMPARE(checkinCountOfSingleGuest(second, token), 1);
    stop(second);

    Running reset = startServer(dir.path(), {"--reset"});
    QVERIFY(reset.port != 0);
    QCOMPARE(checkinCountOfSingleGuest(reset, signIn(reset)), 0);
    stop(reset);
}

QTEST_GUILESS_MAIN(TstServerProcess)
#include "tst_server_process.moc"
