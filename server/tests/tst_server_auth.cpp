// Sign-in, tokens and accounts over real TLS.
#include "test_server.h"

#include "secrets.h"

#include <QNetworkReply>
#include <QtTest>

namespace {

// One sign-in of a sequence: who, what, after how much time, and what comes back.
struct Attempt
{
    QString email;
    QString password;
    QString code;
    qint64 laterMs = 0; // the clock moves on by this much before the attempt
    // The HTTP status expected for this attempt.
    int status = 200;
    int retryAfter = 0; // seconds, for 429
};

const QString demo = QStringLiteral("demo@quorvel.example");
const QString tfa = QStringLiteral("tfa@quorvel.example");
const QString goodPassword = QStringLiteral("quorvel-demo");

// A wrong password for a known account, expected to be refused with 400.
Attempt fails(const QString &email = demo, qint64 laterMs = 0)
{
    return {email, QStringLiteral("wrong"), {}, laterMs, 400, 0};
}
Attempt signsIn(const QString &email = demo, const QString &code = {}, qint64 laterMs = 0)
{
    return {email, goodPassword, code, laterMs, 200, 0};
}
// The right password, expected to be held back with 429 and this Retry-After because of earlier
// failures.
Attempt waits(int seconds, const QString &email = demo, const QString &code = {})
{
    return {email, goodPassword, code, 0, 429, seconds};
}

// Three free failures per account, ten per address; delays of 2, 4, then 8 s at most.
ServerConfig throttled(std::shared_ptr<qint64> clock)
{
    ServerConfig config = TestServer::defaults();
    // By the rows of failedSignInsAreDelayed, the values act as: free failures, first delay of
    // 2000 ms, a cap of 8000 ms, and a span of 60000 ms after which past failures no longer count.
    config.accountAttempts = {3, 2000, 8000, 60000};
    config.addressAttempts = {10, 2000, 8000, 60000};
    // The server reads its time from the shared counter, so a test moves time forward by adding to
    // *clock instead of sleeping.
    config.clock = [clock] { return *clock; };
    return config;
}

} // namespace

// Registers QList<Attempt> so it can be used as a QTest data column.
Q_DECLARE_METATYPE(QList<Attempt>)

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
    void pushDeviceStaysWithItsUser();
    void deactivationTakesEffectAtTheNextRequest_data();
    void deactivationTakesEffectAtTheNextRequest();
    void secretsAreStoredHashed();
    void failedSignInsAreDelayed_data();
    void failedSignInsAreDelayed();
    void parallelGuessesDoNotSlipThrough();
    void hashingDoesNotHoldUpOtherStations();

private:
    // One server shared by the slots. Slots that change state reaching beyond one request, such as
    // the selected account or the configuration, start their own TestServer instead.
    std::unique_ptr<TestServer> m_s;
};

void TstServerAuth::initTestCase()
{
    m_s = std::make_unique<TestServer>();
    QVERIFY2(m_s->ok(), qPrintable(m_s->error()));
}

void TstServerAuth::reachabilityNeedsNoAuthorization()
{
    // No authorization header is sent at all.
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
    // Across the rows: 401 "unauthorized" for an unknown client secret or an unknown user, 400
    // "invalid_grant" for a wrong password, and 400 "tfa_required" when the password is right but
    // the one-time code is missing or wrong. The row with a wrong password and the right code
    // still gives invalid_grant.
    QTest::newRow("demo user") << "demo@quorvel.example" << "quorvel-demo" << "" << secret << 200 << "";
    // The e-mail address is matched regardless of case.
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

    // The client id is always the default; only the secret changes from row to row.
    const Reply r = m_s->tokenRequest({{"username", email}, {"password", password}, {"scope", "app"},
                                       {"grant_type", "password"}, {"tfaCode", code}},
                                      QUORVEL_DEFAULT_CLIENT_ID, clientSecret);
    QCOMPARE(r.status, status);
    const Json body = r.json();
    if (status == 200) {
        QVERIFY(body["access_token"].is_string());
        QVERIFY(body["refresh_token"].is_string());
        // With the default configuration a token lives 86400 s, that is one day.
        QCOMPARE(body["expires_in"].get<qint64>(), 86400);
        // The token works at once.
        QCOMPARE(m_s->api("GET", QStringLiteral("auth/accounts"), fromStd(body["access_token"])).status, 200);
    } else {
        QCOMPARE(fromStd(body.value("error", "")), error);
        // No refusal, of any kind, carries an access token.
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
    // Each exchange hands out a new refresh token.
    QVERIFY(fromStd(first.json()["refresh_token"]) != refresh);
    QCOMPARE(m_s->api("GET", QStringLiteral("auth/accounts"), access).status, 200);

    const Reply again = m_s->tokenRequest(grant);
    // Using the same refresh token a second time is refused: it is spent after one exchange.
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

    // Each endpoint gets three rows. Paths such as some-visitor name nothing that exists, so a 401
    // rather than a 404 shows the token is checked before the request is looked at.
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
        // A null QByteArray means no authorization header at all. "Bearer " is non-null and is
        // sent as a header with an empty token.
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
    // The body "{}" is sent with every method, GET included.
    const Reply r = m_s->send(method, path, "{}", headers);
    QCOMPARE(r.status, 401);
    QVERIFY(r.body.contains("invalid_token"));
}

void TstServerAuth::expiredTokenIsRefused()
{
    ServerConfig config = TestServer::defaults();
    // A lifetime of 0 expires a token as soon as it is issued. Sign-in still succeeds, but the
    // first use of the token is refused.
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
    // Once the server has other client credentials, the compiled-in defaults get 401.
    QCOMPARE(s.tokenRequest(fields).status, 401);
    QCOMPARE(s.tokenRequest(fields, "kiosk", "kiosk-secret").status, 200);
}

void TstServerAuth::accountsAndSelection()
{
    // A server of its own, because the selection made here stays with the user and would otherwise
    // leak into other slots.
    TestServer s;
    const QString token = s.login();
    const Reply list = s.api("GET", QStringLiteral("auth/accounts"), token);
    QCOMPARE(list.status, 200);
    QStringList roles, agencies;
    for (const Json &a : list.json()) {
        roles << fromStd(a["userRole"]);
        agencies << fromStd(a["agency"]["displayName"]);
    }
    // The demo user has accounts at three agencies, one of them with a guest role.
    QCOMPARE(agencies.size(), 3);
    QVERIFY(roles.contains("HM_TALVEN_VISITOR_GUEST"));
    QVERIFY(agencies.contains("Quorvel Events GmbH"));
    QVERIFY(agencies.contains("Nordlicht Kongresse"));

    Reply me = s.api("GET", QStringLiteral("proxy/userDetails"), token);
    QCOMPARE(me.status, 200);
    // Before any selection, the current account is acc-demo-quorvel.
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
    // Choosing another user's account gives 404, and the earlier selection stays in place.
    QCOMPARE(foreign.status, 404);
    me = s.api("GET", QStringLiteral("proxy/userDetails"), token);
    QCOMPARE(me.json()["currentAccount"]["id"], "acc-demo-nordlicht");
}

void TstServerAuth::guestRoleAccountRunsNoCheckin()
{
    TestServer s;
    const QString token = s.login();
    // Selecting the guest-role account succeeds, but both the event search and the code lookup are
    // then refused with 403, with errorNumber 403 in the JSON body.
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
    // The first delete reports removed true and the second reports false, so deleting an unknown
    // token is no error. A token that is not a string gives 400.
    QCOMPARE(r.json()["removed"], true);
    r = m_s->api("DELETE", QStringLiteral("push/firebase/devices"), Json{{"token", "device-1"}}, token);
    QCOMPARE(r.json()["removed"], false);
    QCOMPARE(m_s->api("DELETE", QStringLiteral("push/firebase/devices"), Json{{"token", 5}}, token).status, 400);
}

void TstServerAuth::pushDeviceStaysWithItsUser()
{
    const QString demo = m_s->login();
    const QString other = m_s->login(QStringLiteral("tfa@quorvel.example"), QStringLiteral("quorvel-demo"),
                                     QStringLiteral("123456"));
    const QString path = QStringLiteral("push/firebase/devices");
    QCOMPARE(m_s->api("POST", path, Json{{"token", "device-of-demo"}, {"platform", "android"}}, demo).status, 200);
    // Registering it again is fine for its user, refused for anybody else.
    QCOMPARE(m_s->api("POST", path, Json{{"token", "device-of-demo"}, {"platform", "linux"}}, demo).status, 200);
    const Reply taken = m_s->api("POST", path, Json{{"token", "device-of-demo"}, {"platform", "linux"}}, other);
    QCOMPARE(taken.status, 403);
    QCOMPARE(taken.json()["errorMessage"], "SCANNER.ERROR.403");
    // After the refused registration, the device row still belongs to the demo user.
    QCOMPARE(m_s->server().database().scalar(QStringLiteral("SELECT u.email FROM devices d JOIN users u ON u.id = d.user_id"
                                                            " WHERE d.token = 'device-of-demo'")).toString(),
             QStringLiteral("demo@quorvel.example"));
    // A delete by another user reports removed false and leaves the device in place, as the
    // owner's delete that follows shows.
    QCOMPARE(m_s->api("DELETE", path, Json{{"token", "device-of-demo"}}, other).json()["removed"], false);
    QCOMPARE(m_s->api("DELETE", path, Json{{"token", "device-of-demo"}}, demo).json()["removed"], true);
}

void TstServerAuth::deactivationTakesEffectAtTheNextRequest_data()
{
    QTest::addColumn<QString>("switchOff"); // SQL run between two requests of a signed-in user
    QTest::addColumn<int>("accountsStatus"); // auth/accounts afterwards
    QTest::addColumn<int>("eventsStatus");   // the event search afterwards
    QTest::addColumn<bool>("signsIn");
    // Turning the user off makes its tokens fail at once and blocks both password and refresh
    // grants. Turning off only the selected account keeps the tokens but refuses the event search
    // with 403. Turning the user off and on again leaves everything working, so the switch alone
    // does not revoke tokens.
    QTest::newRow("user turned off") << QStringLiteral("user") << 401 << 401 << false;
    QTest::newRow("selected account turned off") << QStringLiteral("account") << 200 << 403 << true;
    QTest::newRow("user on again") << QStringLiteral("user on again") << 200 << 200 << true;
}

void TstServerAuth::deactivationTakesEffectAtTheNextRequest()
{
    QFETCH(QString, switchOff);
    QFETCH(int, accountsStatus);
    QFETCH(int, eventsStatus);
    QFETCH(bool, signsIn);
    TestServer s;
    QVERIFY2(s.ok(), qPrintable(s.error()));
    const QString email = QStringLiteral("demo@quorvel.example");
    // Neither scope nor tfaCode is sent, so both are optional for a password grant.
    const Reply signIn = s.tokenRequest({{"username", email}, {"password", "quorvel-demo"}, {"grant_type", "password"}});
    const QString token = fromStd(signIn.json()["access_token"]);
    const QString refresh = fromStd(signIn.json()["refresh_token"]);
    const QString events = QStringLiteral("apiExtern/events/search");
    // The search must work before the change, so a later refusal comes from the change.
    QCOMPARE(s.api("POST", events, Json::object(), token).status, 200);

    Database &db = s.server().database();
    if (switchOff == QLatin1String("account")) {
        // This turns off whichever account the user currently has selected, found through
        // users.current_account_id.
        db.run(QStringLiteral("UPDATE accounts SET activated = 0 WHERE id = (SELECT current_account_id FROM users"
                              " WHERE email = ?)"), {email});
    } else {
        QVERIFY(GuestServer::setUserActive(db, email, false));
        if (switchOff == QLatin1String("user on again"))
            QVERIFY(GuestServer::setUserActive(db, email, true));
    }

    const Reply accounts = s.api("GET", QStringLiteral("auth/accounts"), token);
    QCOMPARE(accounts.status, accountsStatus);
    if (accountsStatus == 401)
        QCOMPARE(accounts.json()["error"], "invalid_token");
    QCOMPARE(s.api("POST", events, Json::object(), token).status, eventsStatus);
    const Reply again = s.tokenRequest({{"username", email}, {"password", "quorvel-demo"}, {"grant_type", "password"}});
    // The refresh token issued before the change is tried as well, so deactivation is checked for
    // both grants.
    const Reply renewed = s.tokenRequest({{"grant_type", "refresh_token"}, {"refresh_token", refresh}});
    QCOMPARE(again.status == 200, signsIn);
    QCOMPARE(renewed.status == 200, signsIn);
    if (!signsIn) {
        QCOMPARE(again.json()["error"], "invalid_grant");
        QCOMPARE(renewed.json()["error"], "invalid_grant");
    }
}

void TstServerAuth::secretsAreStoredHashed()
{
    const Reply r = m_s->tokenRequest({{"username", "demo@quorvel.example"}, {"password", "quorvel-demo"},
                                       {"grant_type", "password"}, {"tfaCode", ""}});
    const QByteArray access = QByteArray::fromStdString(r.json()["access_token"]);
    QFile db(m_s->dataDir() + QStringLiteral("/quorvel-server.sqlite"));
    // In WAL mode, recent writes may still sit in the -wal file, so its bytes are added when it
    // exists.
    QFile wal(m_s->dataDir() + QStringLiteral("/quorvel-server.sqlite-wal"));
    QVERIFY(db.open(QIODevice::ReadOnly));
    QByteArray bytes = db.readAll();
    if (wal.open(QIODevice::ReadOnly))
        bytes += wal.readAll();
    QVERIFY(!bytes.isEmpty());
    // Neither the password, the one-time code nor the issued access token may appear in plain form
    // in either file.
    QVERIFY(!bytes.contains("quorvel-demo"));
    QVERIFY(!bytes.contains("123456"));
    QVERIFY(!bytes.contains(access));
}

void TstServerAuth::failedSignInsAreDelayed_data()
{
    QTest::addColumn<QList<Attempt>>("attempts");
    // The right password of an account with a second factor, without the code.
    const Attempt noCode{tfa, goodPassword, {}, 0, 400, 0};

    // Three failures are free; the fourth attempt, even with the right password, gets 429 and
    // Retry-After 2. After 2000 ms one failure is let through and the wait becomes 4 s, after 4000
    // ms it becomes 8 s, and after 8000 ms it stays at the 8 s cap. After a further 8000 ms the
    // right password signs in.
    QTest::newRow("account: the delay doubles up to its cap, for the right password too")
        << QList<Attempt>{fails(), fails(), fails(), waits(2),
                          fails(demo, 2000), waits(4),
                          fails(demo, 4000), waits(8),
                          fails(demo, 8000), waits(8),
                          signsIn(demo, {}, 8000)};
    // Each success resets the count. After the second success, three failures are free again and
    // only the fourth attempt waits 2 s.
    QTest::newRow("a success resets the account's count")
        << QList<Attempt>{fails(), fails(), signsIn(), fails(), fails(), signsIn(), fails(), fails(), fails(), waits(2)};
    // The four attempts without a code get 400 but are not counted. The three wrong codes are
    // counted, so even the right code waits 2 s, and succeeds 2000 ms later.
    QTest::newRow("a missing one-time code is no failure, a wrong one is")
        << QList<Attempt>{noCode, noCode, noCode, noCode,
                          {tfa, goodPassword, "111111", 0, 400, 0}, {tfa, goodPassword, "222222", 0, 400, 0},
                          {tfa, goodPassword, "333333", 0, 400, 0}, waits(2, tfa, "123456"),
                          signsIn(tfa, "123456", 2000)};
    // The other account signs in at once while the demo account is waiting.
    QTest::newRow("one account's delay leaves the others alone")
        << QList<Attempt>{fails(), fails(), fails(), waits(2), signsIn(tfa, "123456")};
    // Ten unknown e-mails from one address each get 401 and use up the address's ten free
    // failures. Then both demo, which has no failures of its own, and tfa wait 2 s; after 2000 ms
    // demo signs in.
    QTest::newRow("address: failures across many accounts")
        << QList<Attempt>{{"a1@x.example", "x", {}, 0, 401, 0}, {"a2@x.example", "x", {}, 0, 401, 0},
                          {"a3@x.example", "x", {}, 0, 401, 0}, {"a4@x.example", "x", {}, 0, 401, 0},
                          {"a5@x.example", "x", {}, 0, 401, 0}, {"a6@x.example", "x", {}, 0, 401, 0},
                          {"a7@x.example", "x", {}, 0, 401, 0}, {"a8@x.example", "x", {}, 0, 401, 0},
                          {"a9@x.example", "x", {}, 0, 401, 0}, {"a10@x.example", "x", {}, 0, 401, 0},
                          waits(2), waits(2, tfa, "123456"), signsIn(demo, {}, 2000)};
    // After 60000 ms the first two failures no longer count, so the third and fourth failures
    // start a new count and the sign-in is not delayed.
    QTest::newRow("failures long past are forgotten")
        << QList<Attempt>{fails(), fails(), fails(demo, 60000), fails(), signsIn()};
}

void TstServerAuth::failedSignInsAreDelayed()
{
    QFETCH(QList<Attempt>, attempts);
    // The clock starts at an arbitrary nonzero time that the server reads through the shared
    // pointer.
    auto clock = std::make_shared<qint64>(1000000);
    TestServer s(throttled(clock));
    QVERIFY(s.ok());
    for (int i = 0; i < attempts.size(); ++i) {
        const Attempt &a = attempts[i];
        *clock += a.laterMs;
        const Reply r = s.send("POST", QStringLiteral("auth/oauth/token"), TestServer::signInForm(a.email, a.password, a.code),
                               {{"Content-Type", "application/x-www-form-urlencoded"},
                                {"authorization", "Basic " + QByteArray(QUORVEL_DEFAULT_CLIENT_ID ":" QUORVEL_DEFAULT_CLIENT_SECRET).toBase64()}});
        // The message gives the step, counting from 1, and the start of the body, so a failing row
        // shows which attempt broke.
        const QByteArray step = QByteArray::number(i + 1) + ": " + r.body.left(200);
        QVERIFY2(r.status == a.status, step.constData());
        if (a.status != 429)
            continue;
        // Retry-After is given in whole seconds.
        QCOMPARE(r.header("retry-after").toInt(), a.retryAfter);
        // The shape of the token endpoint's other refusals.
        QCOMPARE(r.json()["error"], "too_many_attempts");
        QVERIFY(r.json()["error_description"].is_string());
        QVERIFY(!r.json().contains("access_token"));
    }
}

void TstServerAuth::parallelGuessesDoNotSlipThrough()
{
    // Ten wrong passwords at once: each is checked on another thread, and none may pass the
    // count while the others are still being checked.
    auto clock = std::make_shared<qint64>(1000000);
    ServerConfig config = throttled(clock);
    // The address limit is raised to 100 so that only the account's three free failures apply.
    config.addressAttempts.freeFailures = 100;
    TestServer s(config);
    QVERIFY(s.ok());
    QNetworkAccessManager nam;
    QList<QNetworkReply *> replies;
    for (int i = 0; i < 10; ++i) {
        // All ten posts are queued before the event loop runs, so the server receives them
        // together.
        replies << nam.post(s.request(QStringLiteral("auth/oauth/token"),
                                      {{"Content-Type", "application/x-www-form-urlencoded"},
                                       {"authorization", "Basic " + QByteArray(QUORVEL_DEFAULT_CLIENT_ID ":" QUORVEL_DEFAULT_CLIENT_SECRET).toBase64()}}),
                            TestServer::signInForm(demo, QStringLiteral("guess-%1").arg(i)));
    }
    // QTRY_VERIFY_WITH_TIMEOUT runs the event loop while it waits, which lets the server answer.
    QTRY_VERIFY_WITH_TIMEOUT(std::all_of(replies.cbegin(), replies.cend(), [](QNetworkReply *r) { return r->isFinished(); }),
                             60000);
    QMap<int, int> statuses;
    for (QNetworkReply *r : replies)
        ++statuses[r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt()];
    // Three is the free-failure count set in throttled(). The other seven guesses must all get 429
    // even though they arrived together.
    QCOMPARE(statuses.value(400), 3);
    QCOMPARE(statuses.value(429), 7);
    qDeleteAll(replies);
}

void TstServerAuth::hashingDoesNotHoldUpOtherStations()
{
    TestServer s;
    QVERIFY(s.ok());
    const QString token = s.login();
    // A password hash ten times as costly as a real one (a second or more), so that the sign-in
    // is still being checked when the other station's lookup comes.
    s.server().database().run(QStringLiteral("UPDATE users SET password_hash = ? WHERE email = ?"),
                              {QString::fromLatin1(Secrets::hashSecret(goodPassword, 600000)), demo});
    const QByteArray basic = "Basic " + QByteArray(QUORVEL_DEFAULT_CLIENT_ID ":" QUORVEL_DEFAULT_CLIENT_SECRET).toBase64();

    // Two separate TLS connections, so that both requests are in flight at the same time.
    RawConnection signingIn(s);
    RawConnection checkingIn(s);
    QVERIFY(signingIn.ready() && checkingIn.ready());
    const QByteArray form = TestServer::signInForm(demo, goodPassword);
    signingIn.send("POST /auth/oauth/token HTTP/1.1\r\nHost: localhost\r\nAuthorization: " + basic
                   + "\r\nContent-Type: application/x-www-form-urlencoded\r\nContent-Length: "
                   + QByteArray::number(form.size()) + "\r\n\r\n" + form);
    const QByteArray lookup = QByteArray::fromStdString(
        Json{{"data", Sample::single.toUtf8().toBase64().toStdString()}, {"eventId", ""}}.dump());
    checkingIn.send("POST /apiExtern/events/visitors/checkinInfos HTTP/1.1\r\nHost: localhost\r\nAuthorization: Bearer "
                    + token.toUtf8() + "\r\nContent-Type: application/json\r\nContent-Length: "
                    + QByteArray::number(lookup.size()) + "\r\n\r\n" + lookup);
    // The lookup's answer is waited for first, while the sign-in is still being checked.
    QCOMPARE(checkingIn.answer().status, 200);
    // The lookup was answered while the sign-in was still being checked.
    QVERIFY(!signingIn.hasReceived());
    // The sign-in still succeeds with the costly hash once it is done.
    QCOMPARE(signingIn.answer().status, 200);
}

// Runs the slots with a QCoreApplication, which supplies the event loop the network code needs,
// without a GUI.
QTEST_GUILESS_MAIN(TstServerAuth)
#include "tst_server_auth.moc"
