/*
 * Exercises the authentication service through the service locator. Each test builds a
 * TestEnvironment and registers its doubles with setupLocator, then drives one of these: sign-in,
 * token refresh, validity checks, connectivity probing, sign-out or server switching. Requests go
 * either to a scripted in-memory HTTP double or, with Http::Network, to a FakeServer reached over
 * the network, whose recorded requests are compared byte for byte. Stored state is read back from
 * the environment's credential store and key-value store, and waitTask unwraps each asynchronous
 * result or rethrows its failure. Signal spies on authStream and the snackbar service check which
 * events and notices each operation sends, and when.
 */
#include "config/build_config.h"
#include "di/locator.h"
#include "fake_http_client.h"
#include "fake_server.h"
#include "memory_credential_store.h"
#include "memory_key_value_store.h"
#include "platform/settings_key_value_store.h"
#include "platform/tls_trust.h"
#include "services/local/auth_token_service.h"
#include "services/local/domain_service.h"
#include "services/local/snackbar_service.h"
#include "services/quorvel/auth_service.h"
#include "fixtures.h"
#include "test_environment.h"
#include "wait_task.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

namespace {
// Builds a token as if read back from storage, with fixed texts, a 36000 s lifetime and an expiry
// secondsLeft seconds from now. storedToken(100) counts as signed out for isLoggedIn (100 ≤ 7200),
// while storedToken(36000) counts as signed in.
AuthToken storedToken(qint64 secondsLeft)
{
    return {QStringLiteral("stored-acc"), QStringLiteral("stored-ref"), 36000, QDateTime::currentDateTime().addSecs(secondsLeft)};
}

// Token answer shared by the success cases; the assertions below show it yields access
// acc-TOKEN-7f3a91, refresh ref-TOKEN-c02d55 and a 36000 s lifetime. It is trimmed so whitespace
// at the file's ends does not become part of the response body.
const QByteArray tokenAnswer = fixture(QStringLiteral("auth/token_answer.json")).trimmed();

// Authorization value the token endpoint must receive: client id and secret joined by a colon,
// Base64-encoded, after the six-character prefix "Basic ". The secret scan at the end strips that
// prefix with mid(6).
QByteArray expectedBasic()
{
    return "Basic " + (QByteArray(BuildConfig::clientId) + ':' + BuildConfig::clientSecret).toBase64();
}

} // namespace

class TestAuthService : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The rows pin the signed-in rule: both token texts present, expiresIn known, and strictly
    // more than 7200 s left. 7201 s passes and exactly 7200 s fails, even though a token with 3600
    // s left would still be accepted by the server.
    void isLoggedIn_data()
    {
        QTest::addColumn<QString>("access");
        QTest::addColumn<QString>("refresh");
        QTest::addColumn<qint64>("expiresIn");
        QTest::addColumn<qint64>("secondsLeft");
        QTest::addColumn<bool>("expected");
        QTest::newRow("2 h 1 s left") << "a" << "r" << qint64(36000) << qint64(7201) << true;
        QTest::newRow("exactly 2 h left") << "a" << "r" << qint64(36000) << qint64(7200) << false;
        QTest::newRow("1 h left, still valid for the server") << "a" << "r" << qint64(36000) << qint64(3600) << false;
        QTest::newRow("expired") << "a" << "r" << qint64(36000) << qint64(-10) << false;
        QTest::newRow("no refresh token") << "a" << "" << qint64(36000) << qint64(36000) << false;
        QTest::newRow("no access token") << "" << "r" << qint64(36000) << qint64(36000) << false;
        QTest::newRow("expiresIn unknown") << "a" << "r" << qint64(-1) << qint64(36000) << false;
    }
    void isLoggedIn()
    {
        QFETCH(QString, access);
        QFETCH(QString, refresh);
        QFETCH(qint64, expiresIn);
        QFETCH(qint64, secondsLeft);
        QFETCH(bool, expected);
        TestEnvironment env;
        env.setupLocator();
        // The expiry is relative to the current time, so the 7201 s row relies on isLoggedIn
        // running within a second of this line.
        const AuthToken token{access, refresh, expiresIn, QDateTime::currentDateTime().addSecs(secondsLeft)};
        QCOMPARE(getIt<AuthService>().isLoggedIn(token), expected);
    }

    // Checks three things for a network sign-in: the exact wire request, that the token is stored
    // before authStream reaches listeners, and that one success notice is shown.
    void signInSendsExactRequestAndStoresBeforeEvent()
    {
        FakeServer server;
        QVERIFY(server.start());
        // Http::Network sends real HTTP to the FakeServer, so headers and the encoded body are
        // checked as they travel. useServer returns false on failure, which stops the test before
        // any route is scripted.
        TestEnvironment env(TestEnvironment::Http::Network);
        env.setupLocator();
        QVERIFY(env.useServer(server));
        server.on("POST", QStringLiteral("auth/oauth/token"), FakeResponse::json(200, tokenAnswer));

        AuthService &auth = getIt<AuthService>();
        QSignalSpy notices(&getIt<SnackbarService>(), &SnackbarService::snackBarRequested);
        QString tokenSeenByListener;
        // Reads the credential store from inside the listener. Finding the fixture's access token
        // there proves the token was saved before authStream was emitted.
        connect(&auth, &AuthService::authStream, this, [&](bool) {
            tokenSeenByListener = env.credentials().values().value(QStringLiteral("access_token"));
        });
        QSignalSpy events(&auth, &AuthService::authStream);

        // The address and password contain +, @, space, & and a non-ASCII letter so each encoding
        // is checked. + becomes %2B, @ becomes %40, a space becomes +, & becomes %26, and ö
        // becomes its UTF-8 bytes %C3%B6.
        const HttpResponse answer = waitTask(auth.authenticateWithPw(QStringLiteral("staff+1@quorvel.example"),
                                                                     QStringLiteral("pa ss&wörd"), QString()));
        QCOMPARE(answer.statusCode, 200);
        // Delivered after the operation has returned, not during it.
        QCOMPARE(events.count(), 0);
        // wait() runs the event loop until the queued emission arrives; for a sign-in it carries
        // true.
        QVERIFY(events.wait());
        QCOMPARE(events.first().first().toBool(), true);
        QCOMPARE(tokenSeenByListener, QStringLiteral("acc-TOKEN-7f3a91"));

        const RecordedRequest request = server.lastRequest();
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.target, QStringLiteral("auth/oauth/token"));
        QCOMPARE(request.header("Content-Type"), QByteArray("application/x-www-form-urlencoded; charset=utf-8"));
        QVERIFY(request.hasHeaderNamed("authorization"));
        QCOMPARE(request.header("authorization"), expectedBasic());
        // An empty tfaCode is still sent as an empty last field, after username, password, scope
        // and grant_type in that order.
        QCOMPARE(request.body, QByteArray("username=staff%2B1%40quorvel.example&password=pa+ss%26w%C3%B6rd&scope=app"
                                          "&grant_type=password&tfaCode="));

        const AuthToken stored = waitTask(getIt<AuthTokenService>().getAuthToken());
        QCOMPARE(stored.refreshToken, QStringLiteral("ref-TOKEN-c02d55"));
        QCOMPARE(stored.expiresIn, 36000);
        // The expiry is now plus expires_in. With 36000 s the remaining time must lie in (35990,
        // 36000]; the ten seconds of slack cover the time between storing and this check.
        const qint64 left = QDateTime::currentDateTime().secsTo(stored.expirationDate);
        QVERIFY(left > 35990 && left <= 36000);
        QCOMPARE(notices.count(), 1);
        QCOMPARE(notices.first().at(0).toString(), QStringLiteral("LOGIN.LOGIN_SUCCESS"));
        QCOMPARE(notices.first().at(1).value<SnackbarService::Kind>(), SnackbarService::Kind::Success);
    }

    // The answers the login screen interprets; nothing is stored and no event is sent for any.
    void signInAnswers_data()
    {
        // expectedStatus and expectedBody are what authenticateWithPw returns, which need not
        // match what the server sent.
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("unreachable");
        QTest::addColumn<int>("expectedStatus");
        QTest::addColumn<QByteArray>("expectedBody");
        QTest::newRow("second factor asked") << 400 << QByteArray(R"({"error":"tfa_required"})") << false << 400 << QByteArray(R"({"error":"tfa_required"})");
        QTest::newRow("wrong password") << 400 << QByteArray(R"({"error":"invalid_grant"})") << false << 400 << QByteArray(R"({"error":"invalid_grant"})");
        QTest::newRow("unauthorized") << 401 << QByteArray(R"({"error":"unauthorized"})") << false << 401 << QByteArray(R"({"error":"unauthorized"})");
        QTest::newRow("500 html passed on") << 500 << QByteArray("<html>down</html>") << false << 500 << QByteArray("<html>down</html>");
        // A refused connection becomes a 400 with error NoInternet. Any 200 whose body cannot be
        // read as a token (HTML, cut-off JSON, bytes that are not UTF-8) becomes a 400 with error
        // UnexpectedError. Other statuses and bodies are passed on unchanged.
        QTest::newRow("no connection") << 0 << QByteArray() << true << 400 << QByteArray(R"({"error":"NoInternet"})");
        QTest::newRow("200 html") << 200 << QByteArray("<html>proxy</html>") << false << 400 << QByteArray(R"({"error":"UnexpectedError"})");
        QTest::newRow("200 truncated json") << 200 << QByteArray("{\"access_token\":\"acc-sec") << false << 400 << QByteArray(R"({"error":"UnexpectedError"})");
        QTest::newRow("200 invalid utf-8") << 200 << QByteArray("{\"access_token\":\"\xff\xfe\"}") << false << 400 << QByteArray(R"({"error":"UnexpectedError"})");
    }
    void signInAnswers()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, unreachable);
        QFETCH(int, expectedStatus);
        QFETCH(QByteArray, expectedBody);
        TestEnvironment env;
        env.setupLocator();
        env.startLogging();
        // The scripted route must match the full address, so cleanInput turns the bare host into
        // the base-address form and the endpoint path is appended to it.
        const QString url = getIt<DomainService>().cleanInput(QStringLiteral("app.quorvel.example")) + QStringLiteral("auth/oauth/token");
        // failWith makes requests fail at the transport level with this message, standing in for
        // an unreachable server.
        if (unreachable)
            env.http().failWith(QStringLiteral("Connection refused"));
        else
            env.http().on("POST", url, HttpResponse{status, {{"content-type", "application/json"}}, body});
        AuthService &auth = getIt<AuthService>();
        QSignalSpy events(&auth, &AuthService::authStream);

        const HttpResponse answer = waitTask(auth.authenticateWithPw(QStringLiteral("a@b.example"), QStringLiteral("pw"), QString()));
        QCOMPARE(answer.statusCode, expectedStatus);
        QCOMPARE(answer.body, expectedBody);
        QVERIFY(env.credentials().values().isEmpty());
        QVERIFY(!env.store().contains(QStringLiteral("expires_in")));
        // qWait(0) runs the event loop once, so any emission the call had queued is delivered
        // before the count is checked.
        QTest::qWait(0);
        QCOMPARE(events.count(), 0);
        // A truncated token answer must not put the parser's quote of it into the log.
        QVERIFY(!logText().contains(QStringLiteral("acc-sec")));
    }

    // Each row is valid JSON with a missing, mistyped or unrepresentable field. The sign-in must
    // throw TypeError to the caller instead of returning an answer, and must leave the credential
    // store empty.
    void signInWithoutTokenTextsFails_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("no refresh token") << QByteArray(R"({"access_token":"a","expires_in":36000})");
        QTest::newRow("access token a number") << QByteArray(R"({"access_token":5,"refresh_token":"r"})");
        QTest::newRow("not an object") << QByteArray(R"(["a","r"])");
        // An expiry no date can hold could not be stored and read back.
        QTest::newRow("lifetime beyond any date") << QByteArray(R"({"access_token":"a","refresh_token":"r","expires_in":9223372036854775807})");
        // The negative extreme checks the same in the other direction: the expiry would fall
        // before any date a QDateTime can represent.
        QTest::newRow("lifetime before any date") << QByteArray(R"({"access_token":"a","refresh_token":"r","expires_in":-9223372036854775808})");
    }
    void signInWithoutTokenTextsFails()
    {
        QFETCH(QByteArray, body);
        TestEnvironment env;
        env.setupLocator();
        env.http().on("POST", productionBaseAddress() + QStringLiteral("auth/oauth/token"), HttpResponse{200, {}, body});
        QVERIFY_THROWS_EXCEPTION(TypeError, waitTask(getIt<AuthService>().authenticateWithPw(QStringLiteral("a@b.example"), QStringLiteral("pw"), QString())));
        QVERIFY(env.credentials().values().isEmpty());
    }

    // An expires_in of 7200 is stored, but it leaves at most 7200 s, which isLoggedIn rejects, so
    // such a token counts as signed out right after sign-in. The second-factor code is sent as the
    // last form field.
    void shortLivedSignInCountsAsSignedOut()
    {
        TestEnvironment env;
        env.setupLocator();
        env.http().on("POST", productionBaseAddress() + QStringLiteral("auth/oauth/token"),
                      HttpResponse{200, {}, R"({"access_token":"a","refresh_token":"r","expires_in":7200})"});
        AuthService &auth = getIt<AuthService>();
        QCOMPARE(waitTask(auth.authenticateWithPw(QStringLiteral("a@b.example"), QStringLiteral("pw"), QStringLiteral("123456"))).statusCode, 200);
        QVERIFY(env.http().requests.last().body->endsWith("&tfaCode=123456"));
        const AuthToken stored = waitTask(auth.getAuthTokenFromLocalStorage());
        QCOMPARE(stored.accessToken, QStringLiteral("a"));
        QVERIFY(!auth.isLoggedIn(stored));
    }

    // Refreshes over the network with the stored refresh token. It checks the grant body, that the
    // new token replaces the stored one, and that a successful refresh neither emits authStream
    // nor shows a notice.
    void refreshOverTls()
    {
        FakeServer server;
        QVERIFY(server.start());
        TestEnvironment env(TestEnvironment::Http::Network);
        env.setupLocator();
        QVERIFY(env.useServer(server));
        server.on("POST", QStringLiteral("auth/oauth/token"), FakeResponse::json(200, tokenAnswer));
        AuthService &auth = getIt<AuthService>();
        QSignalSpy events(&auth, &AuthService::authStream);
        QSignalSpy notices(&getIt<SnackbarService>(), &SnackbarService::snackBarRequested);

        // storedToken(100) counts as signed out, so isLoggedIn turning true afterwards shows the
        // fixture's 36000 s lifetime was stored.
        waitTask(auth.refreshAuthToken(storedToken(100)));
        const RecordedRequest request = server.lastRequest();
        QCOMPARE(request.header("authorization"), expectedBasic());
        QCOMPARE(request.body, QByteArray("refresh_token=stored-ref&scope=app&grant_type=refresh_token"));
        const AuthToken stored = waitTask(auth.getAuthTokenFromLocalStorage());
        QCOMPARE(stored.accessToken, QStringLiteral("acc-TOKEN-7f3a91"));
        QVERIFY(auth.isLoggedIn(stored));
        QTest::qWait(0);
        QCOMPARE(events.count(), 0);
        QCOMPARE(notices.count(), 0);
    }

    // Every failed refresh removes all four stored entries and never fails its caller.
    void failedRefreshClearsToken_data()
    {
        // errorLine is the text the log must contain after the "[AuthService]: " prefix. Each row
        // names its exception type; only the 401 and missing-token rows also carry a fixed
        // message, and the others match on the type alone.
        QTest::addColumn<QString>("refreshToken");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("unreachable");
        QTest::addColumn<QString>("errorLine");
        QTest::newRow("401") << "stored-ref" << 401 << QByteArray(R"({"error":"invalid_token"})") << false
                             << "refreshAuthToken(): Error: Failed to refresh AuthToken: Exception: Invalid RefreshToken";
        QTest::newRow("400 html") << "stored-ref" << 400 << QByteArray("<html/>") << false
                                  << "refreshAuthToken(): Error: Failed to refresh AuthToken: FormatException: ";
        QTest::newRow("200 truncated") << "stored-ref" << 200 << QByteArray("{\"access_token\":\"x") << false
                                       << "refreshAuthToken(): Error: Failed to refresh AuthToken: FormatException: ";
        QTest::newRow("200 without tokens") << "stored-ref" << 200 << QByteArray(R"({"expires_in":1})") << false
                                            << "refreshAuthToken(): Error: Failed to refresh AuthToken: TypeError: ";
        QTest::newRow("unreachable") << "stored-ref" << 0 << QByteArray() << true
                                     << "refreshAuthToken(): Error: Failed to refresh AuthToken: NetworkException: ";
        QTest::newRow("no refresh token") << "" << 200 << tokenAnswer << false
                                          << "refreshAuthToken(): Error: Failed to refresh AuthToken: Exception: No RefreshToken in Local Storage";
    }
    void failedRefreshClearsToken()
    {
        QFETCH(QString, refreshToken);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, unreachable);
        QFETCH(QString, errorLine);
        TestEnvironment env;
        env.setupLocator();
        env.startLogging();
        // The token is saved first so the test can see the failed refresh remove it. Its refresh
        // text comes from the row and is empty in the last row.
        AuthToken token = storedToken(100);
        token.refreshToken = refreshToken;
        waitTask(getIt<AuthTokenService>().saveAuthToken(token));
        if (unreachable)
            env.http().failWith(QStringLiteral("Host unreachable"));
        else
            env.http().on("POST", productionBaseAddress() + QStringLiteral("auth/oauth/token"), HttpResponse{status, {}, body});

        // waitTask would rethrow a failure, so reaching the next line shows that refreshAuthToken
        // logs and swallows the error for each row.
        waitTask(getIt<AuthService>().refreshAuthToken(token));
        QVERIFY(env.credentials().values().isEmpty());
        QVERIFY(!env.store().contains(QStringLiteral("expires_in")));
        QVERIFY(!env.store().contains(QStringLiteral("expiration_date")));
        QVERIFY2(logText().contains(QStringLiteral("[AuthService]: ") + errorLine), qPrintable(logText()));
        // With no refresh token, the service gives up before any request is sent.
        if (refreshToken.isEmpty())
            QVERIFY(env.http().requests.isEmpty());
    }

    // Walks checkTokenValidity through three states in order; each step depends on what the
    // earlier one left stored.
    void checkTokenValidity()
    {
        TestEnvironment env;
        env.setupLocator();
        AuthService &auth = getIt<AuthService>();
        const QString base = productionBaseAddress();

        // Nothing stored: no request.
        waitTask(auth.checkTokenValidity());
        QVERIFY(env.http().requests.isEmpty());

        // Refused: the refresh runs in the background and stores the new token.
        waitTask(getIt<AuthTokenService>().saveAuthToken(storedToken(36000)));
        // A 401 from the accounts endpoint counts as a refused token and starts a refresh through
        // the token endpoint.
        env.http().on("GET", base + QStringLiteral("auth/accounts"), HttpResponse{401, {}, "{}"});
        env.http().on("POST", base + QStringLiteral("auth/oauth/token"), HttpResponse{200, {}, tokenAnswer});
        waitTask(auth.checkTokenValidity());
        // QTRY_COMPARE keeps running the event loop until the background refresh has stored the
        // new access token, or its timeout passes.
        QTRY_COMPARE(env.credentials().values().value(QStringLiteral("access_token")), QStringLiteral("acc-TOKEN-7f3a91"));
        // The first recorded request is the accounts check. It carries the stored access token as
        // a Bearer value and a JSON content type.
        const HttpRequest test = env.http().requests.at(0);
        QCOMPARE(test.header("authorization"), QByteArray("Bearer stored-acc"));
        QCOMPARE(test.header("Content-Type"), QByteArray("application/json"));

        // Unreachable: the caller gets the failure and the token stays.
        env.http().failWith(QStringLiteral("Connection refused"));
        QVERIFY_THROWS_EXCEPTION(NetworkException, waitTask(auth.checkTokenValidity()));
        QCOMPARE(env.credentials().values().value(QStringLiteral("access_token")), QStringLiteral("acc-TOKEN-7f3a91"));
    }

    // Probes reachability with GET auth. Only a 200 counts as reachable; a 204 or an address with
    // no server gives false. The probe carries no credentials even while a token is stored.
    void testInternet()
    {
        FakeServer server;
        QVERIFY(server.start());
        TestEnvironment env(TestEnvironment::Http::Network);
        env.setupLocator();
        QVERIFY(env.useServer(server));
        waitTask(getIt<AuthTokenService>().saveAuthToken(storedToken(36000)));
        AuthService &auth = getIt<AuthService>();

        server.on("GET", QStringLiteral("auth"), FakeResponse::json(200, "{}"));
        QVERIFY(waitTask(auth.testInternet()));
        // Both spellings are checked, so the assertion holds whichever case the recorded headers
        // keep.
        QVERIFY(!server.lastRequest().hasHeaderNamed("authorization"));
        QVERIFY(!server.lastRequest().hasHeaderNamed("Authorization"));

        // clear drops the 200 route, so the 204 route is the one that answers.
        server.clear();
        server.on("GET", QStringLiteral("auth"), FakeResponse::json(204, ""));
        QVERIFY(!waitTask(auth.testInternet()));

        // An address on port 1 is not the FakeServer, so the probe gets no answer there and must
        // report false rather than throw.
        env.store().setString(QStringLiteral("current_domain"), QStringLiteral("https://127.0.0.1:1/"));
        QVERIFY(!waitTask(auth.testInternet()));
    }

    // Signing out emits authStream(false) during the call. It then clears the credentials and
    // every stored key, shows one neutral LOGOUT_SUCCESS notice, and sends no request.
    void logOutEmitsFirstAndClearsLater()
    {
        TestEnvironment env;
        env.setupLocator();
        AuthService &auth = getIt<AuthService>();
        waitTask(getIt<AuthTokenService>().saveAuthToken(storedToken(36000)));
        QSignalSpy notices(&getIt<SnackbarService>(), &SnackbarService::snackBarRequested);
        // optional, so a listener that never ran (nullopt) can be told apart from one that saw an
        // empty token.
        std::optional<QString> tokenAtEvent;
        connect(&auth, &AuthService::authStream, this, [&](bool signedIn) {
            QVERIFY(!signedIn);
            tokenAtEvent = env.credentials().values().value(QStringLiteral("access_token"));
        });

        waitTask(auth.logOut());
        // The listener ran while the token was still stored; afterwards it is gone.
        QCOMPARE(tokenAtEvent, QStringLiteral("stored-acc"));
        QVERIFY(env.credentials().values().isEmpty());
        QVERIFY(env.storedKeys().isEmpty());
        QCOMPARE(notices.count(), 1);
        QCOMPARE(notices.first().at(0).toString(), QStringLiteral("LOGIN.LOGOUT_SUCCESS"));
        QCOMPARE(notices.first().at(1).value<SnackbarService::Kind>(), SnackbarService::Kind::Neutral);
        QVERIFY(env.http().requests.isEmpty());
    }

    // A server address from the command line never carries a sign-in over to another server.
    void switchServer_data()
    {
        // The rows show the rule. A different address is accepted and any sign-in dropped, unless
        // a token is stored and whileRunning is set, in which case the switch is refused. The same
        // server keeps the token, and a blank address is refused.
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<bool>("whileRunning");
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("switched");
        QTest::addColumn<QString>("domainAfter");
        QTest::addColumn<bool>("tokenKept");
        QTest::newRow("signed out, at start") << false << false << "door.example" << true << "https://door.example/" << false;
        QTest::newRow("signed out, running") << false << true << "door.example" << true << "https://door.example/" << false;
        QTest::newRow("signed in, at start: the sign-in goes") << true << false << "door.example" << true << "https://door.example/" << false;
        QTest::newRow("signed in, running: refused") << true << true << "door.example" << false << "https://old.example/" << true;
        QTest::newRow("signed in, same server") << true << true << "https://old.example" << true << "https://old.example/" << true;
        // A blank address is refused and leaves both domain and token as they were.
        QTest::newRow("no address") << true << false << " " << false << "https://old.example/" << true;
    }
    void switchServer()
    {
        QFETCH(bool, signedIn);
        QFETCH(bool, whileRunning);
        QFETCH(QString, url);
        QFETCH(bool, switched);
        QFETCH(QString, domainAfter);
        QFETCH(bool, tokenKept);
        TestEnvironment env;
        env.setupLocator();
        // Every row starts with old.example as the current domain.
        waitTask(getIt<DomainService>().setDomain(QStringLiteral("https://old.example/")));
        if (signedIn)
            waitTask(getIt<AuthTokenService>().saveAuthToken(storedToken(36000)));

        QCOMPARE(waitTask(getIt<AuthService>().switchServer(url, whileRunning)), switched);
        QCOMPARE(waitTask(getIt<DomainService>().getDomain()), domainAfter);
        // A signed-out row never has a token, so tokenKept only matters when signedIn is true.
        QCOMPARE(env.credentials().values().contains(QStringLiteral("access_token")), tokenKept && signedIn);
        // Switching is local: no row sends a request.
        QVERIFY(env.http().requests.isEmpty());
    }

    // Against the settings file on disk: sign in, refresh, sign out, and look for secrets.
    void noSecretInLogOrSettingsFile()
    {
        FakeServer server;
        QVERIFY(server.start());
        TestEnvironment env(TestEnvironment::Http::Network);
        const QString settingsPath = env.path() + QStringLiteral("/settings.ini");
        // The real settings file in place of the in-memory store; the other doubles stay.
        Locator::instance().replaceWith<KeyValueStore>(std::make_unique<SettingsKeyValueStore>(settingsPath));
        // The credential store stays in memory, so the token texts can reach the disk only through
        // the settings file or the log, and that is what the scan checks.
        Locator::instance().replaceWith<CredentialStore>(std::make_unique<MemoryCredentialStore>());
        env.setupLocator();
        env.startLogging();
        // Trusting the FakeServer's CA lets the HTTPS requests to it succeed.
        addTrustedRootCertificateFile(FakeServer::caPath());
        // Written straight to the store so the service sends its requests to the FakeServer.
        getIt<KeyValueStore>().setString(QStringLiteral("current_domain"), server.baseUrl());
        server.on("POST", QStringLiteral("auth/oauth/token"), FakeResponse::json(200, tokenAnswer));
        // The 401 makes testTokenValidityWithReq return false.
        server.on("GET", QStringLiteral("auth/accounts"), FakeResponse::json(401, R"({"error":"invalid_token"})"));

        AuthService &auth = getIt<AuthService>();
        const QString password = QStringLiteral("Pw-very-secret-81");
        QCOMPARE(waitTask(auth.authenticateWithPw(QStringLiteral("staff@quorvel.example"), password, QStringLiteral("123456"))).statusCode, 200);
        // Refreshing with the token that sign-in just stored sends both the sign-in and the
        // refresh answers through the logging path.
        waitTask(auth.refreshAuthToken(waitTask(auth.getAuthTokenFromLocalStorage())));
        QVERIFY(!waitTask(auth.testTokenValidityWithReq()));
        waitTask(auth.logOut());
        // The path is read before reset, while the logging service is still registered.
        const QString logPath = getIt<LoggingService>().logFilePath();
        Locator::instance().reset(); // writes the settings file

        QFile settings(settingsPath);
        QVERIFY(settings.open(QIODevice::ReadOnly));
        const QByteArray settingsText = settings.readAll();
        QVERIFY(settingsText.contains("current_domain"));
        QFile logFile(logPath);
        QVERIFY(logFile.open(QIODevice::ReadOnly));
        const QByteArray log = logFile.readAll();
        // Confirms the log was actually written, so an empty log cannot pass the scan below.
        QVERIFY(log.contains("authenticateWithPw(): staff@quorvel.example"));
        // Besides the raw client secret, expectedBasic().mid(6) drops "Basic " and checks that the
        // Base64 credential text appears in neither file.
        for (const QByteArray &secret : {QByteArray("acc-TOKEN-7f3a91"), QByteArray("ref-TOKEN-c02d55"), password.toUtf8(),
                                         QByteArray(BuildConfig::clientSecret), expectedBasic().mid(6)}) {
            QVERIFY2(!log.contains(secret), secret.constData());
            QVERIFY2(!settingsText.contains(secret), secret.constData());
        }
    }
};

// QTEST_GUILESS_MAIN runs the slots with a core application only, so no GUI is needed.
QTEST_GUILESS_MAIN(TestAuthService)
#include "tst_auth_service.moc"
