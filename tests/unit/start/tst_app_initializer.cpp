/*
 * Drives AppInitializerState through its start-up check against a fake HTTP server and checks the
 * requests it sends. StartStation attaches a TestEnvironment to the server, sets up the locator,
 * can store a token, and lists the recorded requests other than translations as "METHOD target"
 * strings. Each test registers its routes first and only then creates the state. The state reads
 * as Checking at once and later settles on Ready or Offline. When
 * AppInitializerState::beginFirstAttempt is used, it runs before the first state is created, so
 * that state takes over the launch attempt.
 */
#include "di/locator.h"
#include "fake_server.h"
#include "memory_credential_store.h"
#include "memory_key_value_store.h"
#include "modules/start/app_initializer_state.h"
#include "platform/tls_trust.h"
#include "services/local/auth_token_service.h"
#include "test_environment.h"
#include "wait_task.h"

#include <QSignalSpy>
#include <QTest>

namespace {
// Bundles the fake server with a network-backed environment. The server is declared first, so it
// is built before env's constructor runs and is destroyed after env.
struct StartStation
{
    StartStation()
        : env(TestEnvironment::Http::Network)
    {
        env.useServer(server);
        env.setupLocator();
        // Translations answer with an empty table; they are not what this test is about.
        server.onOther([](const RecordedRequest &) { return FakeResponse::json(200, "{}"); });
    }
    void storeToken()
    {
        // The 36000 value and an expiry 36000 seconds (ten hours) ahead keep the token from
        // expiring while the test runs.
        AuthToken token{QStringLiteral("acc"), QStringLiteral("ref"), 36000, QDateTime::currentDateTime().addSecs(36000)};
        // waitTask blocks until the save finishes, so the token is stored before any
        // AppInitializerState is created.
        waitTask(getIt<AuthTokenService>().saveAuthToken(token));
    }
    QStringList authTargets() const
    {
        QStringList out;
        // Keeps the order of the requests and drops translation fetches; for example, an accepted
        // token gives "GET auth" then "GET auth/accounts".
        for (const RecordedRequest &r : server.requests()) {
            if (!r.target.startsWith(QLatin1String("proxy/api/public/translations")))
                out << QString::fromLatin1(r.method) + QLatin1Char(' ') + r.target;
        }
        return out;
    }
    FakeServer server;
    TestEnvironment env;
};
using State = AppInitializerState::State;
} // namespace

class TestAppInitializer : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void reachableWithAcceptedToken()
    {
        StartStation station;
        station.storeToken();
        station.server.on("GET", QStringLiteral("auth"), FakeResponse::json(200, "{}"));
        station.server.on("GET", QStringLiteral("auth/accounts"), FakeResponse::json(200, "[]"));
        AppInitializerState start;
        // The state is Checking as soon as it is constructed, before any reply has arrived.
        QCOMPARE(start.state(), State::Checking);
        QTRY_COMPARE(start.state(), State::Ready);
        QCOMPARE(station.authTargets(), (QStringList{QStringLiteral("GET auth"), QStringLiteral("GET auth/accounts")}));
    }

    void rejectedTokenDoesNotWaitForTheRefresh()
    {
        StartStation station;
        station.storeToken();
        station.server.on("GET", QStringLiteral("auth"), FakeResponse::json(200, "{}"));
        station.server.on("GET", QStringLiteral("auth/accounts"), FakeResponse::json(401, R"({"error":"invalid_token"})"));
        FakeResponse never;
        // A hanging response leaves the refresh POST unanswered, so Ready must come without
        // waiting for it.
        never.hang = true;
        station.server.on("POST", QStringLiteral("auth/oauth/token"), never);
        AppInitializerState start;
        QTRY_COMPARE(start.state(), State::Ready);
        QVERIFY(station.authTargets().contains(QStringLiteral("POST auth/oauth/token")));
    }

    // main starts the first attempt before the window exists; the start screen created later
    // shows that attempt's outcome and does not ask the server a second time.
    void takesOverTheAttemptStartedAtLaunch()
    {
        StartStation station;
        station.storeToken();
        station.server.on("GET", QStringLiteral("auth"), FakeResponse::json(200, "{}"));
        station.server.on("GET", QStringLiteral("auth/accounts"), FakeResponse::json(200, "[]"));
        AppInitializerState::beginFirstAttempt();
        AppInitializerState start;
        QCOMPARE(start.state(), State::Checking);
        QVERIFY(start.attempting());
        QSignalSpy changes(&start, &AppInitializerState::stateChanged);
        QTRY_COMPARE(start.state(), State::Ready);
        // There is exactly one change: Checking goes straight to Ready with no other state in
        // between.
        QCOMPARE(changes.count(), 1);
        QVERIFY(!start.attempting());
        QCOMPARE(station.authTargets(), (QStringList{QStringLiteral("GET auth"), QStringLiteral("GET auth/accounts")}));

        // Only the first screen takes it over; "Try again" and later screens run their own.
        AppInitializerState later;
        QTRY_COMPARE(later.state(), State::Ready);
        // Two GET auth requests show that the later state started its own attempt.
        QCOMPARE(station.authTargets().count(QStringLiteral("GET auth")), 2);
    }

    void offlineThenTryAgain_data()
    {
        QTest::addColumn<bool>("withToken");
        QTest::addColumn<int>("status");
        QTest::newRow("no network, no token") << false << 0;
        QTest::newRow("no network, stored token") << true << 0;
        QTest::newRow("server answers 503") << true << 503;
    }
    void offlineThenTryAgain()
    {
        QFETCH(bool, withToken);
        QFETCH(int, status);
        StartStation station;
        if (withToken)
            station.storeToken();
        // Status 0 stands for no network: the stored domain is moved away from the fake server so
        // nothing answers. The other rows let the server answer GET auth with that status.
        if (status == 0)
            station.env.store().setString(QStringLiteral("current_domain"), QStringLiteral("https://127.0.0.1:1/"));
        else
            station.server.on("GET", QStringLiteral("auth"), FakeResponse::json(status, "{}"));
        // This snapshot lets the test show that going Offline leaves the stored credentials
        // untouched.
        const QHash<QString, QString> credentialsBefore = station.env.credentials().values();

        AppInitializerState start;
        QTRY_COMPARE(start.state(), State::Offline);
        QCOMPARE(station.env.credentials().values(), credentialsBefore);

        // Try again: the offline page stays while the new attempt runs, then the application.
        station.env.store().setString(QStringLiteral("current_domain"), station.server.baseUrl());
        // clear drops the routes set so far, so the catch-all for other requests has to be
        // registered again after the auth routes.
        station.server.clear();
        station.server.on("GET", QStringLiteral("auth"), FakeResponse::json(200, "{}"));
        station.server.on("GET", QStringLiteral("auth/accounts"), FakeResponse::json(200, "[]"));
        station.server.onOther([](const RecordedRequest &) { return FakeResponse::json(200, "{}"); });
        start.tryAgain();
        QVERIFY(start.attempting());
        // Right after tryAgain the state is still Offline while attempting is true.
        QCOMPARE(start.state(), State::Offline);
        QTRY_COMPARE(start.state(), State::Ready);
        QCOMPARE(station.authTargets().first(), QStringLiteral("GET auth"));
        // GET auth/accounts is requested only when a token was stored.
        QCOMPARE(station.authTargets().contains(QStringLiteral("GET auth/accounts")), withToken);
    }
};

QTEST_MAIN(TestAppInitializer)
#include "tst_app_initializer.moc"
