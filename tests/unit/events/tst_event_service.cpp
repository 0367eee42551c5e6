/*
 * Tests EventService.getEvents from four sides: the request it sends over a real TLS connection to
 * a local fake server, how fixture records are parsed, which error kind each malformed body
 * raises, and the failure when the server can't be reached. Most tests answer requests through the
 * environment's fake HTTP client, which is keyed by the full URL. requestOverTls instead uses
 * Http::Network, trusts the fake server's certificate authority and stores the server's address as
 * current_domain, so the service really connects to it.
 */
#include "di/locator.h"
#include "fake_http_client.h"
#include "fake_server.h"
#include "memory_key_value_store.h"
#include "platform/tls_trust.h"
#include "services/local/auth_token_service.h"
#include "services/local/domain_service.h"
#include "services/quorvel/event_service.h"
#include "fixtures.h"
#include "test_environment.h"
#include "wait_task.h"

#include <QFile>
#include <QTest>

namespace {
// Built from the production base address because these tests store no domain, so the domain
// service falls back to production.
const QString searchUrl = productionBaseAddress() + QStringLiteral("apiExtern/events/search");
} // namespace

class TestEventService : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void requestOverTls_data()
    {
        QTest::addColumn<bool>("onlyAccountCheckin");
        QTest::addColumn<QByteArray>("body");
        // The body is compared byte for byte, so key order and the fixed perPage of 9999 both
        // matter.
        QTest::newRow("true") << true << QByteArray(R"({"paging":{"perPage":9999},"onlyAccountCheckin":true})");
        QTest::newRow("false") << false << QByteArray(R"({"paging":{"perPage":9999},"onlyAccountCheckin":false})");
    }
    void requestOverTls()
    {
        QFETCH(bool, onlyAccountCheckin);
        QFETCH(QByteArray, body);
        FakeServer server;
        QVERIFY(server.start());
        // Http::Network makes the service use real networking instead of the fake client.
        TestEnvironment env(TestEnvironment::Http::Network);
        env.setupLocator();
        // Trusting the fake server's CA lets the TLS handshake succeed.
        addTrustedRootCertificateFile(FakeServer::caPath());
        env.store().setString(QStringLiteral("current_domain"), server.baseUrl());
        // The saved token "tok-e" must come back in the request as the header value "Bearer
        // tok-e".
        waitTask(getIt<AuthTokenService>().saveAuthToken({QStringLiteral("tok-e"), QStringLiteral("r"), 36000, QDateTime::currentDateTime()}));
        server.on("POST", QStringLiteral("apiExtern/events/search"), FakeResponse::json(200, R"({"items":[]})"));

        QVERIFY(waitTask(getIt<EventService>().getEvents(onlyAccountCheckin)).isEmpty());
        const RecordedRequest request = server.lastRequest();
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.header("Content-Type"), QByteArray("application/json; charset=utf-8"));
        QVERIFY(request.hasHeaderNamed("authorization"));
        QCOMPARE(request.header("authorization"), QByteArray("Bearer tok-e"));
        QCOMPARE(request.body, body);
    }

    void eventRecords()
    {
        TestEnvironment env;
        env.setupLocator();
        // The status is not examined.
        env.http().on("POST", searchUrl, HttpResponse{500, {}, fixture(QStringLiteral("events/events_search.json"))});
        const QList<Event> events = waitTask(getIt<EventService>().getEvents(true));
        // The fixture holds three records: one with every field, one without its optional fields,
        // and one without an id.
        QCOMPARE(events.size(), 3);
        const Event &full = events.at(0);
        QCOMPARE(full.id, QStringLiteral("ev-1"));
        QCOMPARE(full.displayName, QStringLiteral("Sommerfest"));
        QCOMPARE(full.status, QStringLiteral("OK"));
        QCOMPARE(full.visibility, QStringLiteral("ONLINE"));
        QCOMPARE(full.useDate, true);
        // Dates are millisecond integers, taken as they stand in the JSON.
        QCOMPARE(full.startDate, qint64(1719835200000));
        QCOMPARE(full.endDate, qint64(1719856800000));
        const Event &bare = events.at(1);
        QCOMPARE(bare.displayName, QString());
        QCOMPARE(bare.visibility, QStringLiteral("OFFLINE"));
        // Absent dates become empty optionals, not zero.
        QVERIFY(!bare.startDate.has_value());
        QVERIFY(!bare.endDate.has_value());
        // A missing id gives an empty string rather than a failure.
        QCOMPARE(events.at(2).id, QString());
        QCOMPARE(events.at(2).displayName, QStringLiteral("Ohne Id"));
    }

    // Nothing is caught: each of these fails the operation with its own kind.
    void failures_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("kind");
        // The HTML and invalid UTF-8 bodies fail to decode (FormatException); the remaining rows
        // decode but have the wrong shape (TypeError).
        QTest::newRow("html") << QByteArray("<html>502</html>") << "FormatException";
        QTest::newRow("invalid utf-8") << QByteArray("{\"items\":[{\"displayName\":\"\xe2\x28\xa1\"}]}") << "FormatException";
        QTest::newRow("no items") << QByteArray(R"({"error":"invalid_token"})") << "TypeError";
        QTest::newRow("items an object") << QByteArray(R"({"items":{}})") << "TypeError";
        QTest::newRow("a list") << QByteArray(R"([])") << "TypeError";
        // Dates must be integers; both a text and a decimal are rejected.
        QTest::newRow("startDate a text") << QByteArray(R"({"items":[{"id":"e","startDate":"2024-07-01"}]})") << "TypeError";
        QTest::newRow("startDate a decimal") << QByteArray(R"({"items":[{"id":"e","startDate":1.5}]})") << "TypeError";
        QTest::newRow("useDate a number") << QByteArray(R"({"items":[{"id":"e","useDate":1}]})") << "TypeError";
        QTest::newRow("sortOrder a number") << QByteArray(R"({"items":[{"id":"e","sortOrder":1}]})") << "TypeError";
        QTest::newRow("statistic a list") << QByteArray(R"({"items":[{"id":"e","statistic":[]}]})") << "TypeError";
        QTest::newRow("item a text") << QByteArray(R"({"items":["e"]})") << "TypeError";
    }
    void failures()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, kind);
        TestEnvironment env;
        env.setupLocator();
        env.http().on("POST", searchUrl, HttpResponse{200, {}, body});
        try {
            waitTask(getIt<EventService>().getEvents(false));
            QFAIL("no failure");
        } catch (const QuorvelError &e) {
            // The error text must begin with the kind followed by ": "; on failure the full text
            // is printed.
            QVERIFY2(e.text().startsWith(kind + QStringLiteral(": ")), qPrintable(e.text()));
        }
    }

    void unreachableFails()
    {
        TestEnvironment env;
        env.setupLocator();
        // The fake client fails requests with this message, which must surface as a
        // NetworkException.
        env.http().failWith(QStringLiteral("Connection refused"));
        QVERIFY_THROWS_EXCEPTION(NetworkException, waitTask(getIt<EventService>().getEvents(false)));
    }
};

QTEST_GUILESS_MAIN(TestEventService)
#include "tst_event_service.moc"
