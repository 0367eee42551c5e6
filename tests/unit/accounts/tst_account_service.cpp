/*
 * Tests AccountService, which lists the user's accounts, switches the current one and reads back
 * the account the server put in effect. One test runs against a local TLS FakeServer to check the
 * real requests: method, headers, body and path encoding. The others use the environment's fake
 * HTTP client, with routes keyed by full URL under the production base address, and feed it JSON
 * fixtures or bad bodies. For the list and the current account, HTTP errors end without a notice,
 * while unreadable or mistyped answers also raise an error snackbar and log lines. The switch
 * tests check which stored keys change, are cleared or stay.
 */
#include "di/locator.h"
#include "fake_http_client.h"
#include "fake_server.h"
#include "memory_key_value_store.h"
#include "platform/tls_trust.h"
#include "services/local/auth_token_service.h"
#include "services/local/domain_service.h"
#include "services/local/snackbar_service.h"
#include "services/quorvel/account_service.h"
#include "fixtures.h"
#include "test_environment.h"
#include "wait_task.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>

namespace {
// With no current_domain stored, requests go to the production base, so the fake client's routes
// are registered under that full URL.
QString url(const QString &path)
{
    return productionBaseAddress() + path;
}

} // namespace

class TestAccountService : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void requestsOverTls()
    {
        // A real HTTPS server on this machine; its CA is added to the trusted roots below so the
        // TLS handshake can succeed.
        FakeServer server;
        QVERIFY(server.start());
        // Requests here must reach the FakeServer, so the environment is built in its Network
        // mode.
        TestEnvironment env(TestEnvironment::Http::Network);
        env.setupLocator();
        addTrustedRootCertificateFile(FakeServer::caPath());
        // current_domain points the service at the FakeServer instead of the production address.
        env.store().setString(QStringLiteral("current_domain"), server.baseUrl());
        // With this token saved, every request must carry "Bearer tok-1".
        waitTask(getIt<AuthTokenService>().saveAuthToken({QStringLiteral("tok-1"), QStringLiteral("r"), 36000, QDateTime::currentDateTime()}));
        server.on("GET", QStringLiteral("auth/accounts"), FakeResponse::json(200, fixture(QStringLiteral("accounts/accounts.json"))));
        server.on("GET", QStringLiteral("auth/select/acc-berlin"), FakeResponse::json(200, "{}"));
        server.on("GET", QStringLiteral("proxy/userDetails"), FakeResponse::json(200, fixture(QStringLiteral("accounts/user_details.json"))));
        AccountService &accounts = getIt<AccountService>();

        const QList<Account> list = waitTask(accounts.getAccounts());
        QCOMPARE(list.size(), 3);
        RecordedRequest request = server.lastRequest();
        QCOMPARE(request.method, QByteArray("GET"));
        QCOMPARE(request.header("Content-Type"), QByteArray("application/json"));
        QVERIFY(request.hasHeaderNamed("authorization"));
        QCOMPARE(request.header("authorization"), QByteArray("Bearer tok-1"));
        QVERIFY(request.body.isEmpty());

        // A switch sends two requests, select then userDetails, so with the earlier list request
        // three are recorded.
        waitTask(accounts.setAccount(QStringLiteral("acc-berlin")));
        const QList<RecordedRequest> &requests = server.requests();
        QCOMPARE(requests.size(), 3);
        QCOMPARE(requests.at(1).target, QStringLiteral("auth/select/acc-berlin"));
        // The select request is a GET with an empty body, yet declares a form-urlencoded content
        // type, unlike the JSON type of the other two.
        QCOMPARE(requests.at(1).header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
        QVERIFY(requests.at(1).body.isEmpty());
        QCOMPARE(requests.at(2).target, QStringLiteral("proxy/userDetails"));
        QCOMPARE(requests.at(2).header("Content-Type"), QByteArray("application/json"));

        // An id from the server stays one path segment, whatever it holds.
        server.on("GET", QStringLiteral("auth/select/..%2Fadmin%3Fx%3D1%23"), FakeResponse::json(200, "{}"));
        waitTask(accounts.setAccount(QStringLiteral("../admin?x=1#")));
        // This select is the fourth recorded request, index 3.
        QCOMPARE(requests.at(3).target, QStringLiteral("auth/select/..%2Fadmin%3Fx%3D1%23"));
    }

    void accountRecords()
    {
        TestEnvironment env;
        env.setupLocator();
        // The accounts fixture holds three records; the third has nulls where the first two have
        // values.
        env.http().on("GET", url(QStringLiteral("auth/accounts")), HttpResponse{200, {}, fixture(QStringLiteral("accounts/accounts.json"))});
        const QList<Account> list = waitTask(getIt<AccountService>().getAccounts());
        QCOMPARE(list.size(), 3);
        QCOMPARE(list.at(0).id, QStringLiteral("acc-berlin"));
        QCOMPARE(list.at(0).agency.displayName, QStringLiteral("Festhalle Berlin"));
        QCOMPARE(list.at(0).agency.internalName, QStringLiteral("fh-berlin"));
        QVERIFY(list.at(0).isOfferedOnStation());
        QCOMPARE(list.at(1).agency.displayName, QStringLiteral("Gästeagentur"));
        QVERIFY(!list.at(1).isOfferedOnStation());
        // Nulls leave fields empty; no role means offered.
        QCOMPARE(list.at(2).id, QString());
        QCOMPARE(list.at(2).agency.displayName, QString());
        QVERIFY(list.at(2).isOfferedOnStation());
    }

    // Every bad answer ends in an empty list; only exceptions bring the notice.
    void accountListFailures_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("notice");
        // Non-200 statuses give an empty list without a notice, whatever the body.
        QTest::newRow("500") << 500 << QByteArray("<html>oops</html>") << false;
        QTest::newRow("401") << 401 << QByteArray(R"({"error":"invalid_token"})") << false;
        // A 200 answer must be a JSON array of objects, each with an agency object and fields of
        // the right JSON type; one mistyped field anywhere rejects the whole list.
        QTest::newRow("html") << 200 << QByteArray("<html>proxy</html>") << true;
        QTest::newRow("truncated") << 200 << QByteArray("[{\"id\":\"a\",\"agency\":{") << true;
        QTest::newRow("invalid utf-8") << 200 << QByteArray("[{\"id\":\"\xc3\x28\",\"agency\":{}}]") << true;
        QTest::newRow("object, not list") << 200 << QByteArray(R"({"items":[]})") << true;
        QTest::newRow("no agency") << 200 << QByteArray(R"([{"id":"a"}])") << true;
        QTest::newRow("agency null") << 200 << QByteArray(R"([{"id":"a","agency":null}])") << true;
        // Types are strict: a number for id, a list for agency id, a text for newLogin or a bool
        // for firstName all count as unreadable.
        QTest::newRow("id a number") << 200 << QByteArray(R"([{"id":5,"agency":{}}])") << true;
        QTest::newRow("displayName a number") << 200 << QByteArray(R"([{"id":"a","agency":{"displayName":1}}])") << true;
        QTest::newRow("agency id a list") << 200 << QByteArray(R"([{"id":"a","agency":{"id":[]}}])") << true;
        QTest::newRow("newLogin a text") << 200 << QByteArray(R"([{"id":"a","agency":{},"newLogin":"no"}])") << true;
        QTest::newRow("firstName a bool") << 200 << QByteArray(R"([{"id":"a","agency":{},"firstName":true}])") << true;
    }
    void accountListFailures()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, notice);
        TestEnvironment env;
        env.setupLocator();
        // Logging is started so the error lines can be read back through logText.
        env.startLogging();
        env.http().on("GET", url(QStringLiteral("auth/accounts")), HttpResponse{status, {}, body});
        // The spy records each snackbar request; argument 0 is the message key, argument 1 its
        // kind.
        QSignalSpy notices(&getIt<SnackbarService>(), &SnackbarService::snackBarRequested);
        QVERIFY(waitTask(getIt<AccountService>().getAccounts()).isEmpty());
        QCOMPARE(notices.count(), notice ? 1 : 0);
        if (notice) {
            QCOMPARE(notices.first().at(0).toString(), QStringLiteral("ACCOUNT.ERROR.NOT_LOADING"));
            QCOMPARE(notices.first().at(1).value<SnackbarService::Kind>(), SnackbarService::Kind::Error);
            // Each failure logs two lines: the generic error, then an "Ex:" line with the
            // exception's text.
            QVERIFY(logText().contains(QStringLiteral("[AccountService]: getAccounts(): Error: Failed to get accounts!")));
            QVERIFY(logText().contains(QStringLiteral("[AccountService]: getAccounts(): Ex: ")));
        }
    }

    void currentAccountFailures_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("notice");
        // A 403 yields no current account and no notice.
        QTest::newRow("403") << 403 << QByteArray("{}") << false;
        QTest::newRow("no currentAccount") << 200 << QByteArray(R"({"id":"u"})") << true;
        // validAccounts must be a JSON integer: the string "3" and the decimal 3.5 are both
        // rejected.
        QTest::newRow("validAccounts a text") << 200 << QByteArray(R"({"currentAccount":{"agency":{}},"validAccounts":"3"})") << true;
        QTest::newRow("validAccounts a decimal") << 200 << QByteArray(R"({"currentAccount":{"agency":{}},"validAccounts":3.5})") << true;
        // tfaEnabled must be a bool, so 1 is rejected.
        QTest::newRow("tfaEnabled a number") << 200 << QByteArray(R"({"currentAccount":{"agency":{}},"tfaEnabled":1})") << true;
        QTest::newRow("not json") << 200 << QByteArray("Bad Gateway") << true;
    }
    void currentAccountFailures()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, notice);
        TestEnvironment env;
        env.setupLocator();
        env.http().on("GET", url(QStringLiteral("proxy/userDetails")), HttpResponse{status, {}, body});
        QSignalSpy notices(&getIt<SnackbarService>(), &SnackbarService::snackBarRequested);
        // Every row ends without a current account; only the notice differs.
        QVERIFY(!waitTask(getIt<AccountService>().getCurrentAccount()).has_value());
        QCOMPARE(notices.count(), notice ? 1 : 0);
        if (notice)
            QCOMPARE(notices.first().at(0).toString(), QStringLiteral("ACCOUNT.ERROR.NOT_LOADING_CURRENT"));
    }

    void setAccountStoresServersCurrentAccount()
    {
        TestEnvironment env;
        env.setupLocator();
        // Old event attribution values are stored first so the switch can be seen to clear them.
        env.store().setString(QStringLiteral("client_card_guest_attribution_event_id"), QStringLiteral("ev-old"));
        env.store().setString(QStringLiteral("scanner_guest_attribution_event_name"), QStringLiteral("Altes Fest"));
        env.http().on("GET", url(QStringLiteral("auth/select/acc-berlin")), HttpResponse{200, {}, "{}"});
        env.http().on("GET", url(QStringLiteral("proxy/userDetails")), HttpResponse{200, {}, fixture(QStringLiteral("accounts/user_details.json"))});
        QSignalSpy notices(&getIt<SnackbarService>(), &SnackbarService::snackBarRequested);

        // The select call returns {}; the fixture's current account differs from the selected
        // acc-berlin, which tells the two sources apart in the store.
        waitTask(getIt<AccountService>().setAccount(QStringLiteral("acc-berlin")));
        // The server's choice, not the tapped one.
        QCOMPARE(env.store().getString(QStringLiteral("agency_settings_account_id")), QStringLiteral("acc-hamburg"));
        QCOMPARE(env.store().getString(QStringLiteral("agency_settings_agency_name")), QStringLiteral("Hafen Hamburg"));
        // Switching clears the guest attribution event, both id and name.
        QCOMPARE(env.store().getString(QStringLiteral("client_card_guest_attribution_event_id")), QString());
        QCOMPARE(env.store().getString(QStringLiteral("scanner_guest_attribution_event_name")), QString());
        // A successful switch raises no notice.
        QCOMPARE(notices.count(), 0);
    }

    void setAccountWithUnreadableUserStoresEmptyAgency()
    {
        TestEnvironment env;
        env.setupLocator();
        // An old account id is stored so its overwriting can be seen.
        env.store().setString(QStringLiteral("agency_settings_account_id"), QStringLiteral("acc-old"));
        env.http().on("GET", url(QStringLiteral("auth/select/acc-berlin")), HttpResponse{200, {}, "{}"});
        // The select succeeds, but userDetails answers with HTML, which is not JSON.
        env.http().on("GET", url(QStringLiteral("proxy/userDetails")), HttpResponse{200, {}, "<html/>"});
        QSignalSpy notices(&getIt<SnackbarService>(), &SnackbarService::snackBarRequested);
        waitTask(getIt<AccountService>().setAccount(QStringLiteral("acc-berlin")));
        // With the current account unreadable, both keys come back empty, unlike a failed select
        // below, which leaves the old values in place.
        QCOMPARE(env.store().getString(QStringLiteral("agency_settings_account_id")), QString());
        QCOMPARE(env.store().getString(QStringLiteral("agency_settings_agency_name")), QString());
        // Only the current-account notice appears; the select itself went through.
        QCOMPARE(notices.count(), 1);
        QCOMPARE(notices.first().at(0).toString(), QStringLiteral("ACCOUNT.ERROR.NOT_LOADING_CURRENT"));
    }

    void failedSwitchStoresNothing_data()
    {
        QTest::addColumn<bool>("unreachable");
        QTest::addColumn<QString>("exLine");
        // The 403 row expects the exception's full text with the status; the unreachable row
        // checks only the exception type, with whatever message follows.
        QTest::newRow("403") << false << "setAccount(): Ex: Exception: Accountwechsel war nicht erfolgreich. Status: 403";
        QTest::newRow("unreachable") << true << "setAccount(): Ex: NetworkException: ";
    }
    void failedSwitchStoresNothing()
    {
        QFETCH(bool, unreachable);
        QFETCH(QString, exLine);
        TestEnvironment env;
        env.setupLocator();
        env.startLogging();
        env.store().setString(QStringLiteral("agency_settings_account_id"), QStringLiteral("acc-old"));
        env.store().setString(QStringLiteral("client_card_guest_attribution_event_id"), QStringLiteral("ev-old"));
        // failWith makes requests fail with the given error text instead of being answered.
        if (unreachable)
            env.http().failWith(QStringLiteral("Connection refused"));
        else
            env.http().on("GET", url(QStringLiteral("auth/select/acc-x")), HttpResponse{403, {}, "{}"});
        QSignalSpy notices(&getIt<SnackbarService>(), &SnackbarService::snackBarRequested);
        waitTask(getIt<AccountService>().setAccount(QStringLiteral("acc-x")));
        // Both old values stay, so a failed select changes nothing in the store.
        QCOMPARE(env.store().getString(QStringLiteral("agency_settings_account_id")), QStringLiteral("acc-old"));
        QCOMPARE(env.store().getString(QStringLiteral("client_card_guest_attribution_event_id")), QStringLiteral("ev-old"));
        // Only the select was sent; userDetails is never asked after a failed switch.
        QCOMPARE(env.http().requests.size(), 1);
        QCOMPARE(notices.count(), 1);
        // The notice is the switch error, of the Error kind.
        QCOMPARE(notices.first().at(0).toString(), QStringLiteral("ACCOUNT.ERROR.COULD_NOT_SWITCH"));
        QCOMPARE(notices.first().at(1).value<SnackbarService::Kind>(), SnackbarService::Kind::Error);
        QVERIFY(logText().contains(QStringLiteral("[AccountService]: setAccount(): Error: Failed to switch account!")));
        QVERIFY(logText().contains(QStringLiteral("[AccountService]: ") + exLine));
    }
};

// A QCoreApplication is enough here, since no window is created.
QTEST_GUILESS_MAIN(TestAccountService)
#include "tst_account_service.moc"
