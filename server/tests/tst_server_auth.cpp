// Sign-in, tokens and accounts over real TLS.
#include "test_server.h"

#include <QtTest>

class TstServerAuth : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void reachabilityNeedsNoAuthorization();
    void tokenEndpoint_data();
    void tokenEndpoint();
    void refreshTokenIsGoodForOneExchange();
    void bearerIsCheckedOnEveryRequest_data();
    void bearerIsCheckedOnEveryRequest();
    void expiredTokenIsRefused();
    void clientCredentialsCanBeConfigured();
    void accountsAndSelection();
    void guestRoleAccountRunsNoCheckin();
    void pushDeviceIsRemoved();
    void secretsAreStoredHashed();

private:
    std::unique_ptr<TestServer> m_s;
};

void TstServerAuth::initTestCase()
{
    m_s = std::make_unique<TestServer>();
    QVERIFY2(m_s->ok(), qPrintable(m_s->error()));
}

void TstServerAuth::reachabilityNeedsNoAuthorization()
{
    const Reply r = m_s->send("GET", QStringLiteral("auth"));
    QCOMPARE(r.status, 200);
}

void TstServerAuth::tokenEndpoint_data()
{
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QByteArray>("clientSecret");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("error");

    const QByteArray secret = QUORVEL_DEFAULT_CLIENT_SECRET;
    QTest::newRow("demo user") << "demo@quorvel.example" << "quorvel-demo" << "" << secret << 200 << "";
    QTest::newRow("e-mail in other case") << "Demo@Quorvel.Example" << "quorvel-demo" << "" << secret << 200 << "";
    QTest::newRow("wrong client secret") << "demo@quorvel.example" << "quorvel-demo" << "" << QByteArray("nope") << 401 << "unauthorized";
    QTest::newRow("unknown e-mail") << "nobody@quorvel.example" << "quorvel-demo" << "" << secret << 401 << "unauthorized";
    QTest::newRow("wrong password") << "demo@quorvel.example" << "wrong" << "" << secret << 400 << "invalid_grant";
    QTest::newRow("empty fields") << "" << "" << "" << secret << 401 << "unauthorized";
    QTest::newRow("two-factor, no code") << "tfa@quorvel.example" << "quorvel-demo" << "" << secret << 400 << "tfa_required";
    QTest::newRow("two-factor, wrong code") << "tfa@quorvel.example" << "quorvel-demo" << "654321" << secret << 400 << "tfa_required";
    QTest::newRow("two-factor, wrong password") << "tfa@quorvel.example" << "wrong" << "123456" << secret << 400 << "invalid_grant";
    QTest::newRow("two-factor, right code") << "tfa@quorvel.example" << "quorvel-demo" << "123456" << secret << 200 << "";
}

void TstServerAuth::tokenEndpoint()
{
    QFETCH(QString, email);
    QFETCH(QString, password);
    QFETCH(QString, code);
    QFETCH(QByteArray, clientSecret);
    QFETCH(int, status);
    QFETCH(QString, error);

    const Reply r = m_s->tokenRequest({{"username", email}, {"password", password}, {"scope", "app"},
                                       {"grant_type", "password"}, {"tfaCode", code}},
                                      QUORVEL_DEFAULT_CLIENT_ID, clientSecret);
    QCOMPARE(r.status, status);
    const Json body = r.json();
    if (status == 200) {
        QVERIFY(body["access_token"].is_string());
        QVERIFY(body["refresh_token"].is_string());
        QCOMPARE(body["expires_in"].get<qint64>(), 86400);
        // The token works at once.
        QCOMPARE(m_s->api("GET", QStringLiteral("auth/accounts"), fromStd(body["access_token"])).status, 200);
    } else {
        QCOMPARE(fromStd(body.value("error", "")), error);
        QVERIFY(!body.contains("access_token"));
    }
}

void TstServerAuth::refreshTokenIsGoodForOneExchange()
{
    const Reply login = m_s->tokenRequest({{"username", "demo@quorvel.example"}, {"password", "quorvel-demo"},
                                           {"scope", "app"}, {"grant_type", "password"}, {"tfaCode", ""}});
    const QString refresh = fromStd(login.json()["refresh_token"]);
    const QList<QPair<QString, QString>> grant{{"refresh_token", refresh}, {"scope", "app"}, {"grant_type", "refresh_token"}};

    const Reply first = m_s->tokenRequest(grant);
    QCOMPARE(first.status, 200);
    const QString access = fromStd(first.json()["access_token"]);
    QVERIFY(fromStd(first.json()["refresh_token"]) != refresh);
    QCOMPARE(m_s->api("GET", QStringLiteral("auth/accounts"), access).status, 200);

    const Reply again = m_s->tokenRequest(grant);
    QCOMPARE(again.status, 400);
    QCOMPARE(again.json()["error"], "invalid_grant");
    // An access token is not a refresh token.
    QCOMPARE(m_s->tokenRequest({{"refresh_token", access}, {"grant_type", "refresh_token"}}).status, 400);
}

void TstServerAuth::bearerIsCheckedOnEveryRequest_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("authorization");

    const QList<QPair<QByteArray, QString>> endpoints{
        {"GET", "auth/accounts"},
        {"GET", "auth/select/acc-demo-quorvel"},
        {"GET", "proxy/userDetails"},
        {"DELETE", "push/firebase/devices"},
        {"POST", "apiExtern/events/search"},
        {"POST", "apiExtern/events/visitors/checkinInfos"},
        {"POST", "apiExtern/events/visitors/some-visitor/checkInOut"},
        {"POST", "apiExtern/events/ev-sommergala/visitors/search"},
        {"GET", "proxy/api/labels/visitorLabel/some-visitor"},
        {"GET", "proxy/api/download/visitor/some-visitor/invitation"},
    };
    for (const auto &e : endpoints) {
        QTest::addRow("%s, no header", qPrintable(e.second)) << e.first << e.second << QByteArray();
        QTest::addRow("%s, empty bearer", qPrintable(e.second)) << e.first << e.second << QByteArray("Bearer ");
        QTest::addRow("%s, unknown token", qPrintable(e.second)) << e.first << e.second << QByteArray("Bearer abc");
    }
}

void TstServerAuth::bearerIsCheckedOnEveryRequest()
{
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(QByteArray, authorization);
    QList<QPair<QByteArray, QByteArray>> headers{{"Content-Type", "application/json"}};
    if (!authorization.isNull())
        headers.append({"authorization", authorization});
    const Reply r = m_s->send(method, path, "{}", headers);
    QCOMPARE(r.status, 401);
    QVERIFY(r.body.contains("invalid_token"));
}

void TstServerAuth::expiredTokenIsRefused()
{
    ServerConfig config = TestServer::defaults();
    config.tokenLifetimeSeconds = 0;
    TestServer s(config);
    QVERIFY(s.ok());
    const QString token = s.login();
    QVERIFY(!token.isEmpty());
    const Reply r = s.lookup(token, Sample::single);
    QCOMPARE(r.status, 401);
    QVERIFY(r.body.contains("invalid_token"));
}

void TstServerAuth::clientCredentialsCanBeConfigured()
{
    ServerConfig config = TestServer::defaults();
    config.clientId = "kiosk";
    config.clientSecret = "kiosk-secret";
    TestServer s(config);
    QVERIFY(s.ok());
    const QList<QPair<QString, QString>> fields{{"username", "demo@quorvel.example"}, {"password", "quorvel-demo"},
                                                {"grant_type", "password"}, {"tfaCode", ""}};
    QCOMPARE(s.tokenRequest(fields).status, 401);
    QCOMPARE(s.tokenRequest(fields, "kiosk", "kiosk-secret").status, 200);
}

void TstServerAuth::accountsAndSelection()
{
    TestServer s;
    const QString token = s.login();
    const Reply list = s.api("GET", QStringLiteral("auth/accounts"), token);
    QCOMPARE(list.status, 200);
    QStringList roles, agencies;
    for (const Json &a : list.json()) {
        roles << fromStd(a["userRole"]);
        agencies << fromStd(a["agency"]["displayName"]);
    }
    QCOMPARE(agencies.size(), 3);
    QVERIFY(roles.contains("HM_TALVEN_VISITOR_GUEST"));
    QVERIFY(agencies.contains("Quorvel Events GmbH"));
    QVERIFY(agencies.contains("Nordlicht Kongresse"));

    Reply me = s.api("GET", QStringLiteral("proxy/userDetails"), token);
    QCOMPARE(me.status, 200);
    QCOMPARE(me.json()["currentAccount"]["id"], "acc-demo-quorvel");

    // The selection is kept for the user, so a second sign-in sees it too.
    QCOMPARE(s.api("GET", QStringLiteral("auth/select/acc-demo-nordlicht"), token).status, 200);
    const QString second = s.login();
    me = s.api("GET", QStringLiteral("proxy/userDetails"), second);
    QCOMPARE(me.json()["currentAccount"]["agency"]["displayName"], "Nordlicht Kongresse");
    // Events and guests now come from that agency only.
    QCOMPARE(s.lookup(second, QStringLiteral("QV-NL-0001")).status, 200);
    QCOMPARE(s.lookup(second, Sample::single).status, 404);

    // Another user's account cannot be chosen.
    const Reply foreign = s.api("GET", QStringLiteral("auth/select/acc-tfa-quorvel"), token);
    QCOMPARE(foreign.status, 404);
    me = s.api("GET", QStringLiteral("proxy/userDetails"), token);
    QCOMPARE(me.json()["currentAccount"]["id"], "acc-demo-nordlicht");
}

void TstServerAuth::guestRoleAccountRunsNoCheckin()
{
    TestServer s;
    const QString token = s.login();
    QCOMPARE(s.api("GET", QStringLiteral("auth/select/acc-demo-sommerfest"), token).status, 200);
    const Reply events = s.api("POST", QStringLiteral("apiExtern/events/search"),
                               Json{{"paging", {{"perPage", 9999}}}, {"onlyAccountCheckin", false}}, token);
    QCOMPARE(events.status, 403);
    const Reply lookup = s.lookup(token, QStringLiteral("QV-ULM-0001"));
    QCOMPARE(lookup.status, 403);
    QCOMPARE(lookup.json()["errorNumber"], 403);
}

void TstServerAuth::pushDeviceIsRemoved()
{
    const QString token = m_s->login();
    QCOMPARE(m_s->api("POST", QStringLiteral("push/firebase/devices"), Json{{"token", "device-1"}}, token).status, 200);
    Reply r = m_s->api("DELETE", QStringLiteral("push/firebase/devices"), Json{{"token", "device-1"}}, token);
    QCOMPARE(r.status, 200);
    QCOMPARE(r.json()["removed"], true);
    r = m_s->api("DELETE", QStringLiteral("push/firebase/devices"), Json{{"token", "device-1"}}, token);
    QCOMPARE(r.json()["removed"], false);
    QCOMPARE(m_s->api("DELETE", QStringLiteral("push/firebase/devices"), Json{{"token", 5}}, token).status, 400);
}

void TstServerAuth::secretsAreStoredHashed()
{
    const Reply r = m_s->tokenRequest({{"username", "demo@quorvel.example"}, {"password", "quorvel-demo"},
                                       {"grant_type", "password"}, {"tfaCode", ""}});
    const QByteArray access = QByteArray::fromStdString(r.json()["access_token"]);
    QFile db(m_s->dataDir() + QStringLiteral("/quorvel-server.sqlite"));
    QFile wal(m_s->dataDir() + QStringLiteral("/quorvel-server.sqlite-wal"));
    QVERIFY(db.open(QIODevice::ReadOnly));
    QByteArray bytes = db.readAll();
    if (wal.open(QIODevice::ReadOnly))
        bytes += wal.readAll();
    QVERIFY(!bytes.isEmpty());
    QVERIFY(!bytes.contains("quorvel-demo"));
    QVERIFY(!bytes.contains("123456"));
    QVERIFY(!bytes.contains(access));
}

QTEST_GUILESS_MAIN(TstServerAuth)
#include "tst_server_auth.moc"
