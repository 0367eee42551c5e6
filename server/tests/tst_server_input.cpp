// Malformed requests get a 4xx JSON answer, and the data stays intact.
#include "test_server.h"

#include <QtTest>

class TstServerInput : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void badRequests_data();
    void badRequests();
    void unknownPathsAndMethods();
    void tokenEndpointWantsAForm();
    void searchTextIsNeverSql();
    void cleanupTestCase();

private:
    std::unique_ptr<TestServer> m_s;
    QString m_token;
    QString m_single;
};

// m_single is looked up once. badRequests puts it into the check-in paths and checks after every
// row that this guest was never checked in.
void TstServerInput::initTestCase()
{
    m_s = std::make_unique<TestServer>();
    QVERIFY2(m_s->ok(), qPrintable(m_s->error()));
    m_token = m_s->login();
    m_single = fromStd(m_s->lookup(m_token, Sample::single).json()["visitorId"]);
    QVERIFY(!m_single.isEmpty());
}

void TstServerInput::badRequests_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");

    const QString lookup = QStringLiteral("apiExtern/events/visitors/checkinInfos");
    const QString checkin = QStringLiteral("apiExtern/events/visitors/%1/checkInOut");
    const QString events = QStringLiteral("apiExtern/events/search");
    const QString search = QStringLiteral("apiExtern/events/ev-sommergala/visitors/search");
    // Spliced into the check-in rows so each body is valid except for the one field under test.
    const QByteArray main = R"({"mainGuest":true})";

    QTest::newRow("lookup, not JSON") << lookup << QByteArray("hello") << 400;
    QTest::newRow("lookup, empty body") << lookup << QByteArray() << 400;
    QTest::newRow("lookup, a list") << lookup << QByteArray("[]") << 400;
    QTest::newRow("lookup, no data") << lookup << QByteArray("{}") << 400;
    QTest::newRow("lookup, data a number") << lookup << QByteArray(R"({"data":5})") << 400;
    QTest::newRow("lookup, not Base64") << lookup << QByteArray(R"({"data":"***"})") << 400;
    QTest::newRow("lookup, not UTF-8") << lookup << QByteArray(R"({"data":"/w=="})") << 400;
    QTest::newRow("lookup, event a list") << lookup << QByteArray(R"({"data":"UVYtU0lOR0xFLTAwMDE=","eventId":[]})") << 400;
    QTest::newRow("lookup, JSON cut short") << lookup << QByteArray(R"({"data":"UVYt)") << 400;
    // Five mebibytes is refused for size (413) rather than for shape (400).
    QTest::newRow("lookup, huge body") << lookup << (R"({"data":")" + QByteArray(5 * 1024 * 1024, 'A') + R"("})") << 413;

    QTest::newRow("check-in, not JSON") << checkin << QByteArray("<html>") << 400;
    QTest::newRow("check-in, persons a text") << checkin << QByteArray(R"({"checkinGuests":"all"})") << 400;
    QTest::newRow("check-in, person a number") << checkin << QByteArray(R"({"checkinGuests":[1]})") << 400;
    QTest::newRow("check-in, flag a text") << checkin << QByteArray(R"({"checkinGuests":[{"mainGuest":"yes"}]})") << 400;
    // 0.5 is a JSON number but not a whole one, so it cannot be an escort number.
    QTest::newRow("check-in, escort number with fraction") << checkin
        << QByteArray(R"({"checkinGuests":[{"mainGuest":false,"escortPerson":true,"escortPersonNumber":0.5}]})") << 400;
    QTest::newRow("check-in, date a text") << checkin << QByteArray(R"({"checkinGuests":[)" + main + R"(],"checkinDate":"today"})") << 400;
    QTest::newRow("check-in, auto check-out a text") << checkin << QByteArray(R"({"checkinGuests":[)" + main + R"(],"autoCheckout":"true"})") << 400;
    QTest::newRow("check-in, agreements an object") << checkin << QByteArray(R"({"checkinGuests":[)" + main + R"(],"agreements":{}})") << 400;
    QTest::newRow("check-in, agreement status unknown") << checkin
        << QByteArray(R"({"checkinGuests":[)" + main + R"(],"agreements":[{"id":"agr-foto","status":"MAYBE"}]})") << 400;
    QTest::newRow("ticket, id a number") << checkin << QByteArray(R"({"checkInType":"TICKET","ticketId":7})") << 400;

    QTest::newRow("events, paging a number") << events << QByteArray(R"({"paging":5})") << 400;
    // Both a page size of 0 and one of 100000 are refused. The rows fix no bound in between.
    QTest::newRow("events, page size 0") << events << QByteArray(R"({"paging":{"perPage":0}})") << 400;
    QTest::newRow("events, page size too big") << events << QByteArray(R"({"paging":{"perPage":100000}})") << 400;
    QTest::newRow("events, flag a text") << events << QByteArray(R"({"onlyAccountCheckin":"yes"})") << 400;
    QTest::newRow("search, status a text") << search << QByteArray(R"({"status":"CONFIRMED"})") << 400;
    QTest::newRow("search, status of numbers") << search << QByteArray(R"({"status":[1,2]})") << 400;
    QTest::newRow("search, name a number") << search << QByteArray(R"({"name":7})") << 400;
    QTest::newRow("search, negative page") << search << QByteArray(R"({"paging":{"page":-1}})") << 400;
}

// Sends each body raw with a JSON content type and the station's token. It expects a JSON object
// with an error key. Rows run in order against the shared server, so one wrongly accepted check-in
// would also fail every later row's checkinCount check.
void TstServerInput::badRequests()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    const Reply r = m_s->send("POST", path.contains("%1") ? path.arg(m_single) : path, body,
                              {{"Content-Type", "application/json"}, {"authorization", "Bearer " + m_token.toUtf8()}});
    QCOMPARE(r.status, status);
    const Json answer = r.json();
    QVERIFY2(answer.is_object(), r.body.left(200).constData());
    QVERIFY(answer.contains("error"));
    // Only lookup answers are checked for the errorNumber field.
    if (path.endsWith(QLatin1String("checkinInfos")))
        QCOMPARE(answer.value("errorNumber", 0), status);
    // Nobody was checked in by a request that was refused.
    QCOMPARE(m_s->lookup(m_token, Sample::single).json()["checkinCount"], 0);
}

void TstServerInput::unknownPathsAndMethods()
{
    Reply r = m_s->api("GET", QStringLiteral("apiExtern/nothing/here"), m_token);
    QCOMPARE(r.status, 404);
    QVERIFY(r.json().is_object());
    r = m_s->api("GET", QStringLiteral("apiExtern/events/search"), m_token);
    // The events search path exists for POST only, so GET gets 405 rather than 404.
    QCOMPARE(r.status, 405);
    QVERIFY(r.json().is_object());
    // Path segments that cannot be identifiers never reach a handler.
    r = m_s->api("POST", QStringLiteral("apiExtern/events/visitors/a%20b/checkInOut"), Json::object(), m_token);
    QCOMPARE(r.status, 404);
}

void TstServerInput::tokenEndpointWantsAForm()
{
    // The client credentials are right but the body is JSON, so the endpoint refuses it as
    // invalid_request before looking at the grant.
    Reply r = m_s->send("POST", QStringLiteral("auth/oauth/token"),
                        R"({"username":"demo@quorvel.example","password":"quorvel-demo","grant_type":"password"})",
                        {{"Content-Type", "application/json"},
                         {"authorization", "Basic " + QByteArray(QUORVEL_DEFAULT_CLIENT_ID ":" QUORVEL_DEFAULT_CLIENT_SECRET).toBase64()}});
    QCOMPARE(r.status, 400);
    QCOMPARE(r.json()["error"], "invalid_request");
    r = m_s->tokenRequest({{"username", "demo@quorvel.example"}, {"password", "quorvel-demo"}, {"grant_type", "client_credentials"}});
    QCOMPARE(r.json()["error"], "unsupported_grant_type");
    r = m_s->tokenRequest({{"username", "demo@quorvel.example"}, {"password", "quorvel-demo"}, {"grant_type", "password"},
                           {"scope", "admin"}});
    QCOMPARE(r.json()["error"], "invalid_scope");
    // A password with form characters in it arrives intact.
    QCOMPARE(m_s->tokenRequest({{"username", "demo@quorvel.example"}, {"password", "quorvel-demo&x=1+2"},
                                {"grant_type", "password"}}).json()["error"],
             "invalid_grant");
    // A Basic header that is not Base64 is refused as unauthenticated (401).
    QCOMPARE(m_s->send("POST", QStringLiteral("auth/oauth/token"), "username=x",
                       {{"Content-Type", "application/x-www-form-urlencoded"}, {"authorization", "Basic !!!"}}).status,
             401);
}

// Each text holds quotes and SQL keywords. A match or an error would show the text being read as
// SQL instead of as a name.
void TstServerInput::searchTextIsNeverSql()
{
    const QString path = QStringLiteral("apiExtern/events/ev-sommergala/visitors/search");
    for (const char *text : {"'; DROP TABLE guests; --", "\" OR 1=1 --", "Keller' OR '1'='1"}) {
        const Reply r = m_s->api("POST", path, Json{{"name", text}}, m_token);
        QCOMPARE(r.status, 200);
        QCOMPARE(r.json()["items"].size(), 0u);
    }
    QCOMPARE(m_s->lookup(m_token, "' OR '1'='1").status, 404);
    // The known guest still resolves after the hostile searches.
    QCOMPARE(m_s->lookup(m_token, Sample::single).status, 200);
}

// Runs after every test of this class: the file must pass SQLite's integrity check and still hold
// more than 200 guests.
void TstServerInput::cleanupTestCase()
{
    QCOMPARE(m_s->server().database().scalar("PRAGMA integrity_check").toString(), QStringLiteral("ok"));
    QVERIFY(m_s->server().database().scalar("SELECT COUNT(*) FROM guests").toInt() > 200);
}

QTEST_GUILESS_MAIN(TstServerInput)
#include "tst_server_input.moc"
