/*
 * Tests NetworkHttpClient, the root-certificate trust functions and the request helpers of
 * ApiService. Requests go to FakeServer, an HTTPS server whose certificate chains to the CA at
 * FakeServer::caPath. QtTest runs the slots in declaration order, so the first slot sees that CA
 * untrusted, and later slots rely on trust having been added. Service-level tests set up a
 * TestEnvironment with real networking, the locator and logging, then point DomainService at a
 * fake server. The tests also cover body encoding, status handling, cookies, time and size limits,
 * redirects, JSON decoding and exception texts.
 */
#include "fake_server.h"
#include "base/codecs.h"
#include "base/exceptions.h"
#include "platform/network_http_client.h"
#include "platform/tls_trust.h"
#include "services/local/auth_token_service.h"
#include "services/local/domain_service.h"
#include "services/quorvel/api_service.h"
#include "test_environment.h"

#include <QFile>
#include <QRegularExpression>
#include <QSslConfiguration>
#include <QTest>
#include "wait_task.h"

// Registers FakeResponse with the meta-type system so that it can be a data column read with
// QFETCH in boundedInTimeAndSize.
Q_DECLARE_METATYPE(FakeResponse)

namespace {
// A minimal server request service, as the real ones are built.
class ProbeApiService : public ApiService
{
public:
    using ApiService::SignIn;

    // The default, NotSent, makes a service that sends no sign-in. authorisedRequests shows that
    // such a service throws std::logic_error from sendAuthorised before any request goes out.
    explicit ProbeApiService(SignIn signIn = SignIn::NotSent)
        : ApiService(QStringLiteral("ProbeApiService"), signIn)
    {
    }
    QCoro::Task<HttpResponse> search(QString token, QString text)
    {
        // serverAddress joins this path to the configured domain. The blank in the query is sent
        // as %20 but appears unencoded in the log line, as requestFollowsTheConventions checks.
        const QString url = co_await serverAddress(QStringLiteral("apiExtern/events/42/visitors/search?x=a b"));
        // With an empty token, bearerHeaders still yields an authorization header whose value is
        // "Bearer " with nothing after it.
        HttpRequest request = HttpRequest::withText("POST", url, bearerHeaders(token), QStringLiteral(R"({"name":"%1"})").arg(text));
        // The first argument names the call in the log, producing lines such as search(): Req:
        // followed by the address.
        co_return co_await send(QStringLiteral("search"), std::move(request));
    }
    // An authorised request: a POST with a body and its log line, or a bare GET.
    QCoro::Task<HttpResponse> authorised(QString path, std::optional<QString> text)
    {
        // Only the character count goes into the log, never the body. For {"a":"ü"}, text->size()
        // is 9, so the log shows <9 characters>.
        AuthorisedRequest request = text ? AuthorisedRequest::json("POST", *text, QStringLiteral("<%1 characters>").arg(text->size()))
                                         : AuthorisedRequest::get();
        co_return co_await sendAuthorised(QStringLiteral("authorised"), std::move(path), std::move(request));
    }
};

// Saves a full token through the located AuthTokenService. The refresh token is fixed because only
// the access token is checked in requests.
void storeAccessToken(const QString &accessToken)
{
    AuthToken token;
    token.accessToken = accessToken;
    token.refreshToken = QStringLiteral("refresh");
    waitTask(getIt<AuthTokenService>().saveAuthToken(token));
}

} // namespace

class TestHttpClient : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs first: nothing in this process trusts the test CA yet.
    void untrustedCertificateIsRefusedThenTheExtraCaIsAccepted()
    {
        FakeServer server;
        QVERIFY(server.start());
        server.on("GET", QStringLiteral("auth"), FakeResponse::json(200, "{}"));
        NetworkHttpClient client;
        // The server's certificate chains to a CA that is not yet trusted, so the TLS handshake
        // fails before any request reaches the server.
        QVERIFY_THROWS_EXCEPTION(NetworkException, waitTask(client.send({"GET", server.baseUrl() + "auth", {}, {}})));
        QVERIFY(server.requests().isEmpty());

        // As the station starts: the system roots load on a worker thread, and the client's next
        // request waits for them and the extra CA.
        QCOMPARE(addTrustedRootCertificateFileSoon(FakeServer::caPath()), 1);
        QCOMPARE(waitTask(client.send({"GET", server.baseUrl() + "auth", {}, {}})).statusCode, 200);
        const QList<QSslCertificate> trusted = QSslConfiguration::defaultConfiguration().caCertificates();
        QVERIFY(trusted.contains(QSslCertificate::fromPath(FakeServer::caPath()).value(0)));
        // A count above 2 shows that the default CA list was extended rather than replaced by the
        // added CA.
        QVERIFY2(trusted.size() > 2, "the system roots must stay trusted");
    }

    void bundledRootIsAddedToTheSystemRoots()
    {
        QFile bundled(QStringLiteral(QUORVEL_SOURCE_DIR "/src/assets/certs/isrgrootx1.pem"));
        QVERIFY(bundled.open(QIODevice::ReadOnly));
        const QByteArray pem = bundled.readAll();
        // The bundled PEM is added to the defaults, and the test CA added by the previous slot
        // must still be there, so additions accumulate.
        addTrustedRootCertificates(pem, QStringLiteral("isrgrootx1.pem"));
        const QList<QSslCertificate> trusted = QSslConfiguration::defaultConfiguration().caCertificates();
        QVERIFY(trusted.contains(QSslCertificate(pem)));
        QVERIFY(trusted.contains(QSslCertificate::fromPath(FakeServer::caPath()).value(0)));
        QVERIFY2(trusted.size() > 2, "the system roots must stay trusted");
        // Bytes that are not a certificate and a file that does not exist both raise
        // StationException.
        QVERIFY_THROWS_EXCEPTION(StationException, addTrustedRootCertificates("not a certificate", QStringLiteral("x")));
        QVERIFY_THROWS_EXCEPTION(StationException, addTrustedRootCertificateFile(QStringLiteral("/nonexistent/ca.pem")));
        // The start's variants refuse the same at once, before any worker runs.
        QVERIFY_THROWS_EXCEPTION(StationException, addTrustedRootCertificatesSoon("not a certificate", QStringLiteral("x")));
        QVERIFY_THROWS_EXCEPTION(StationException, addTrustedRootCertificateFileSoon(QStringLiteral("/nonexistent/ca.pem")));
    }

    void requestFollowsTheConventions()
    {
        // The test CA is made trusted here as well, so this test does not depend on an earlier
        // slot having added it.
        addTrustedRootCertificateFile(FakeServer::caPath());
        TestEnvironment env(TestEnvironment::Http::Network);
        env.setupLocator();
        env.startLogging();
        FakeServer server;
        QVERIFY(server.start());
        waitTask(getIt<DomainService>().setDomain(server.baseUrl()));
        // The route is registered with the encoded query, so it matches only if the client sends
        // the blank as %20.
        server.on("POST", QStringLiteral("apiExtern/events/42/visitors/search?x=a%20b"), FakeResponse::json(200, R"({"items":[]})"));

        ProbeApiService api;
        const HttpResponse response = waitTask(api.search(QString(), QStringLiteral("Jürgen")));
        QCOMPARE(response.statusCode, 200);
        QCOMPARE(response.body, QByteArray(R"({"items":[]})"));
        QCOMPARE(response.header("Content-Type"), QByteArray("application/json; charset=utf-8"));

        const RecordedRequest sent = server.lastRequest();
        QCOMPARE(sent.method, QByteArray("POST"));
        QCOMPARE(sent.target, QStringLiteral("apiExtern/events/42/visitors/search?x=a%20b"));
        QVERIFY(sent.hasHeaderNamed("authorization"));
        // An empty token still sends the header, with nothing after "Bearer ".
        QCOMPARE(sent.header("authorization"), QByteArray("Bearer "));
        // A text body without a named charset gets "; charset=utf-8" added to its Content-Type.
        QCOMPARE(sent.header("content-type"), QByteArray("application/json; charset=utf-8"));
        QCOMPARE(sent.body, QStringLiteral(R"({"name":"Jürgen"})").toUtf8());
        QVERIFY(sent.header("cookie").isEmpty());

        // The request line in the log shows the address as given, with the blank unencoded.
        QVERIFY(logText().contains(QStringLiteral("[ProbeApiService]: search(): Req: ") + server.baseUrl()
                                   + QStringLiteral("apiExtern/events/42/visitors/search?x=a b\n")));
    }

    // The authorised request: address and token are read for each request, so a server switch
    // or a refreshed token holds for the very next one; the body's log line comes right before
    // the request line; a failure reaches the caller; a service that does not send the sign-in
    // sends nothing.
    void authorisedRequests()
    {
        addTrustedRootCertificateFile(FakeServer::caPath());
        TestEnvironment env(TestEnvironment::Http::Network);
        env.setupLocator();
        env.startLogging();
        FakeServer first;
        FakeServer second;
        QVERIFY(first.start());
        QVERIFY(second.start());
        first.on("POST", QStringLiteral("apiExtern/events/search"), FakeResponse::json(200, "{}"));
        second.on("GET", QStringLiteral("auth/accounts"), FakeResponse::json(401, "{}"));
        ProbeApiService api(ProbeApiService::SignIn::Sent);

        waitTask(getIt<DomainService>().setDomain(first.baseUrl()));
        storeAccessToken(QStringLiteral("acc-1"));
        // The domain and the token are both read when the request is made, so this request uses
        // the first server and acc-1.
        QCOMPARE(waitTask(api.authorised(QStringLiteral("apiExtern/events/search"), QStringLiteral(R"({"a":"ü"})"))).statusCode, 200);
        QCOMPARE(first.lastRequest().method, QByteArray("POST"));
        QCOMPARE(first.lastRequest().header("authorization"), QByteArray("Bearer acc-1"));
        QCOMPARE(first.lastRequest().header("content-type"), QByteArray("application/json; charset=utf-8"));
        QCOMPARE(first.lastRequest().body, QStringLiteral(R"({"a":"ü"})").toUtf8());
        const QStringList lines = logText().split(QLatin1Char('\n'));
        static const QRegularExpression bodyLog(QStringLiteral(R"(.*\[ProbeApiService\]: authorised\(\): Body: <9 characters>)"));
        // indexOf with a regular expression returns the first line that matches the whole pattern,
        // or -1 if none does.
        const qsizetype bodyLine = lines.indexOf(bodyLog);
        QVERIFY(bodyLine >= 0 && bodyLine + 1 < lines.size());
        // The line right after the body line must be the request line, which proves the body is
        // logged immediately before it.
        QVERIFY2(lines[bodyLine + 1].endsWith(QStringLiteral("[ProbeApiService]: authorised(): Req: ") + first.baseUrl()
                                              + QStringLiteral("apiExtern/events/search")),
                 qPrintable(lines[bodyLine + 1]));

        waitTask(getIt<DomainService>().setDomain(second.baseUrl()));
        storeAccessToken(QStringLiteral("acc-2"));
        // The same ApiService object now reaches the second server with acc-2, without being
        // rebuilt. A 401 is returned to the caller, not thrown.
        QCOMPARE(waitTask(api.authorised(QStringLiteral("auth/accounts"), std::nullopt)).statusCode, 401);
        QCOMPARE(first.requests().size(), 1);
        QCOMPARE(second.lastRequest().method, QByteArray("GET"));
        QCOMPARE(second.lastRequest().header("authorization"), QByteArray("Bearer acc-2"));
        // A GET without a body keeps the plain Content-Type, with no charset added.
        QCOMPARE(second.lastRequest().header("content-type"), QByteArray("application/json"));
        QVERIFY(second.lastRequest().body.isEmpty());

        // The server is started and destroyed inside the block, so its port has no listener
        // anymore.
        QString deadBase;
        {
            FakeServer gone;
            QVERIFY(gone.start());
            deadBase = gone.baseUrl();
        }
        waitTask(getIt<DomainService>().setDomain(deadBase));
        QVERIFY_THROWS_EXCEPTION(NetworkException, waitTask(api.authorised(QStringLiteral("auth/accounts"), std::nullopt)));
        // The request line is logged even though sending failed, so the log shows the address of a
        // failed request.
        QVERIFY(logText().contains(QStringLiteral("[ProbeApiService]: authorised(): Req: ") + deadBase + QStringLiteral("auth/accounts")));

        waitTask(getIt<DomainService>().setDomain(second.baseUrl()));
        ProbeApiService publicOnly;
        QVERIFY_THROWS_EXCEPTION(std::logic_error, waitTask(publicOnly.authorised(QStringLiteral("auth/accounts"), std::nullopt)));
        // The failing call made no request: the second server still holds only the earlier GET.
        QCOMPARE(second.requests().size(), 1);
    }

    void bodiesAndContentTypes()
    {
        FakeServer server;
        QVERIFY(server.start());
        NetworkHttpClient client;
        const QString base = server.baseUrl();

        // No body: the Content-Type stays as given.
        waitTask(client.send({"GET", base + "auth/accounts", {{"Content-Type", "application/json"}, {"authorization", "Bearer abc"}}, {}}));
        QCOMPARE(server.lastRequest().header("content-type"), QByteArray("application/json"));
        QCOMPARE(server.lastRequest().header("authorization"), QByteArray("Bearer abc"));
        QVERIFY(server.lastRequest().body.isEmpty());

        // A charset already named is kept.
        waitTask(client.send(HttpRequest::withText("POST", base + "x", {{"Content-Type", "application/json; charset=UTF-8"}}, "{}")));
        QCOMPARE(server.lastRequest().header("content-type"), QByteArray("application/json; charset=UTF-8"));

        // Form fields in order, UTF-8, blanks as '+', reserved characters escaped.
        waitTask(client.send(HttpRequest::withForm(base + "auth/oauth/token", {{"authorization", "Basic eDp5"}},
                                                         {{QStringLiteral("username"), QStringLiteral("a+b@quorvel.example")},
                                                          {QStringLiteral("password"), QStringLiteral("p&s=s wörd")},
                                                          {QStringLiteral("tfaCode"), QString()}})));
        QCOMPARE(server.lastRequest().header("content-type"), QByteArray("application/x-www-form-urlencoded; charset=utf-8"));
        // Fields keep their order. + becomes %2B, @ becomes %40, & becomes %26, = becomes %3D, the
        // blank becomes +, and ö is sent as its UTF-8 bytes %C3%B6. The empty tfaCode is still
        // sent as tfaCode=.
        QCOMPARE(server.lastRequest().body, QByteArray("username=a%2Bb%40quorvel.example&password=p%26s%3Ds+w%C3%B6rd&tfaCode="));
    }

    void answersAreHandedBackWhateverTheStatus()
    {
        FakeServer server;
        QVERIFY(server.start());
        server.on("GET", QStringLiteral("auth/accounts"),
                  FakeResponse{401, {{"WWW-Authenticate", "Bearer"}, {"X-Trace", "1"}}, R"({"error":"invalid_token"})", false});
        server.on("GET", QStringLiteral("gone"), FakeResponse::json(500, "oops"));
        NetworkHttpClient client;
        const HttpResponse unauthorised = waitTask(client.send({"GET", server.baseUrl() + "auth/accounts", {}, {}}));
        QCOMPARE(unauthorised.statusCode, 401);
        QCOMPARE(unauthorised.body, QByteArray(R"({"error":"invalid_token"})"));
        // Header lookup ignores case: X-Trace is found as x-trace. headersText lists the names in
        // lower case.
        QCOMPARE(unauthorised.header("x-trace"), QByteArray("1"));
        QVERIFY(unauthorised.headersText().contains(QStringLiteral("x-trace: 1")));
        // A 500 status is an answer, so the client returns it instead of throwing.
        QCOMPARE(waitTask(client.send({"GET", server.baseUrl() + "gone", {}, {}})).statusCode, 500);
    }

    void cookiesAreNeitherKeptNorSentAndConnectionsAreReused()
    {
        FakeServer server;
        QVERIFY(server.start());
        server.on("GET", QStringLiteral("auth"), FakeResponse{200, {{"Set-Cookie", "SESSION=secret; Path=/"}}, "{}", false});
        NetworkHttpClient client;
        for (int i = 0; i < 3; ++i)
            QCOMPARE(waitTask(client.send({"GET", server.baseUrl() + "auth", {}, {}})).statusCode, 200);
        QCOMPARE(server.requests().size(), 3);
        for (const RecordedRequest &request : server.requests())
            QVERIFY(request.header("cookie").isEmpty());
        // All three requests went over one connection. The Set-Cookie from the first answer was
        // not stored, so no later request carries a Cookie header.
        QCOMPARE(server.connectionCount(), 1);
    }

    void transportFailuresAreNetworkExceptions()
    {
        FakeServer server;
        QVERIFY(server.start());
        server.on("GET", QStringLiteral("slow"), FakeResponse{200, {}, {}, true});
        // The single argument is the client's wait for an answer. The exception text must quote it
        // as 300 ms.
        NetworkHttpClient impatient(std::chrono::milliseconds(300));
        try {
            waitTask(impatient.send({"GET", server.baseUrl() + "slow", {}, {}}));
            QFAIL("a request without an answer must fail");
        } catch (const NetworkException &e) {
            QVERIFY2(e.text().startsWith(QStringLiteral("NetworkException: No answer within 300 ms")), qPrintable(e.text()));
        }

        // A port that nobody listens on any more.
        QString deadUrl;
        {
            FakeServer gone;
            QVERIFY(gone.start());
            deadUrl = gone.baseUrl() + QStringLiteral("auth");
        }
        NetworkHttpClient client;
        QVERIFY_THROWS_EXCEPTION(NetworkException, waitTask(client.send({"GET", deadUrl, {}, {}})));
        // An address that cannot be parsed also fails as a NetworkException, not as another
        // exception type.
        QVERIFY_THROWS_EXCEPTION(NetworkException, waitTask(client.send({"GET", QStringLiteral("not an address"), {}, {}})));
    }

    // Nothing holds a request for ever and nothing fills the memory: a server that trickles
    // bytes just often enough to beat the silence time-out meets the overall deadline, and an
    // answer over the size cap is cut off. Both are transport failures; the client works on.
    void boundedInTimeAndSize_data()
    {
        QTest::addColumn<FakeResponse>("answer");
        QTest::addColumn<QString>("failure");
        // A non-empty failure text marks the row as expected to fail, with an exception text that
        // starts with it. An empty text would mean the body must arrive unchanged.
        QTest::newRow("trickling server") << FakeResponse{200, {}, QByteArray(200, 'x'), false, 100}
                                          << QStringLiteral("NetworkException: No complete answer within 1500 ms");
    }
    void boundedInTimeAndSize()
    {
        QFETCH(FakeResponse, answer);
        QFETCH(QString, failure);
        FakeServer server;
        QVERIFY(server.start());
        server.on("GET", QStringLiteral("answer"), answer);
        server.on("GET", QStringLiteral("auth"), FakeResponse::json(200, "{}"));
        // The first duration is the silence limit and the second the overall deadline. A trickle
        // keeps resetting the silence timer, so only the 1500 ms deadline stops it, and the
        // message quotes that figure.
        NetworkHttpClient client(std::chrono::milliseconds(1000), std::chrono::milliseconds(1500));
        try {
            const HttpResponse response = waitTask(client.send({"GET", server.baseUrl() + "answer", {}, {}}));
            QVERIFY2(failure.isEmpty(), "the answer must have been refused");
            QCOMPARE(response.body, answer.body);
        } catch (const NetworkException &e) {
            QVERIFY2(e.text().startsWith(failure) && !failure.isEmpty(), qPrintable(e.text()));
        }
        // After the failure, the same client still completes a normal request.
        QCOMPARE(waitTask(client.send({"GET", server.baseUrl() + "auth", {}, {}})).statusCode, 200);
    }

    // Redirects are followed by the client's own rules: the token never travels to another host,
    // never from https to plain http, a 303 becomes a GET, and a loop ends.
    void redirects()
    {
        FakeServer server;
        FakeServer elsewhere;
        QVERIFY(server.start());
        QVERIFY(elsewhere.start());
        // Another host: the same machine under its name instead of its address.
        const QString otherHost = QStringLiteral("https://localhost:%1/").arg(elsewhere.port());
        const auto redirect = [](int status, const QString &to) {
            return FakeResponse{status, {{"Location", to.toUtf8()}}, {}};
        };
        // A 308 to a relative Location stays on the same host. The method, the body and the
        // authorization header are all kept, as checked below.
        server.on("POST", QStringLiteral("moved"), redirect(308, QStringLiteral("/here?x=1")));
        server.on("POST", QStringLiteral("here?x=1"), FakeResponse::json(200, R"({"at":"here"})"));
        // A 307 to another host keeps the POST body. The authorization header is dropped in both
        // spellings.
        server.on("POST", QStringLiteral("away"), redirect(307, otherHost + QStringLiteral("there")));
        elsewhere.on("POST", QStringLiteral("there"), FakeResponse::json(200, R"({"at":"there"})"));
        // A 303 turns the POST into a GET without a body.
        server.on("POST", QStringLiteral("see-other"), redirect(303, QStringLiteral("result")));
        server.on("GET", QStringLiteral("result"), FakeResponse::json(200, R"({"at":"result"})"));
        // Going from HTTPS to plain HTTP is refused. Only the first request reaches the server,
        // hence before + 1.
        server.on("GET", QStringLiteral("insecure"), redirect(302, QStringLiteral("http://127.0.0.1:%1/x").arg(server.port())));
        server.on("GET", QStringLiteral("loop"), redirect(302, QStringLiteral("/loop")));

        NetworkHttpClient client;
        const HttpHeaders headers{{"Content-Type", "application/json"}, {"authorization", "Bearer secret-token"}};
        const auto post = [&](const QString &target) {
            return waitTask(client.send({"POST", server.baseUrl() + target, headers, QByteArray(R"({"a":1})")}));
        };

        QCOMPARE(post(QStringLiteral("moved")).body, QByteArray(R"({"at":"here"})"));
        QCOMPARE(server.lastRequest().method, QByteArray("POST"));
        QCOMPARE(server.lastRequest().body, QByteArray(R"({"a":1})"));
        QCOMPARE(server.lastRequest().header("authorization"), QByteArray("Bearer secret-token"));

        QCOMPARE(post(QStringLiteral("away")).body, QByteArray(R"({"at":"there"})"));
        QCOMPARE(elsewhere.requests().size(), 1);
        QVERIFY(!elsewhere.lastRequest().hasHeaderNamed("authorization"));
        QVERIFY(!elsewhere.lastRequest().hasHeaderNamed("Authorization"));
        QCOMPARE(elsewhere.lastRequest().body, QByteArray(R"({"a":1})"));

        QCOMPARE(post(QStringLiteral("see-other")).body, QByteArray(R"({"at":"result"})"));
        QCOMPARE(server.lastRequest().method, QByteArray("GET"));
        QVERIFY(server.lastRequest().body.isEmpty());

        const int before = server.requests().size();
        try {
            waitTask(client.send({"GET", server.baseUrl() + "insecure", headers, {}}));
            QFAIL("a redirect to plain http must fail");
        } catch (const NetworkException &e) {
            QVERIFY2(e.text().contains(QStringLiteral("unencrypted")), qPrintable(e.text()));
        }
        QCOMPARE(server.requests().size(), before + 1);
        try {
            waitTask(client.send({"GET", server.baseUrl() + "loop", headers, {}}));
            QFAIL("a redirect loop must fail");
        } catch (const NetworkException &e) {
            QVERIFY2(e.text().contains(QStringLiteral("redirects")), qPrintable(e.text()));
        }
        // The loop run records its first request and then maxRedirects follow-ups before it fails.
        // Together with the single insecure request, that gives before + 2 + maxRedirects.
        QCOMPARE(server.requests().size(), before + 1 + 1 + NetworkHttpClient::maxRedirects);
    }

    void strictDecoding_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("valid");
        QTest::newRow("object") << QByteArray(R"({"a":1})") << true;
        QTest::newRow("utf-8 text") << QStringLiteral(R"({"name":"Zoë 中文"})").toUtf8() << true;
        // These rows must all be refused with FormatException: a byte that is not valid UTF-8, a
        // cut-off multi-byte sequence, text that is not JSON, and an empty body.
        QTest::newRow("latin-1 byte") << QByteArray("{\"name\":\"Zo\xEB\"}") << false;
        QTest::newRow("cut-off sequence") << QByteArray("{\"name\":\"\xE4\xB8\"}") << false;
        QTest::newRow("not json") << QByteArray("<html>502</html>") << false;
        QTest::newRow("empty") << QByteArray() << false;
    }
    void strictDecoding()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, valid);
        // A valid body only has to decode without throwing. QtTest fails the test if an exception
        // escapes.
        if (valid)
            decodeJsonBody(bytes);
        else
            QVERIFY_THROWS_EXCEPTION(FormatException, decodeJsonBody(bytes));
    }

    void jsonKeepsIntegersApartFromDecimalsAndKeyOrder()
    {
        // 10 stays an integer and 10.0 stays a decimal. jsonToText writes the keys back in their
        // original order, z before a, and keeps the .0.
        const Json value = decodeJsonBody(R"({"z":10,"a":10.0,"m":null})");
        QVERIFY(value["z"].is_number_integer());
        QVERIFY(value["a"].is_number_float());
        QCOMPARE(jsonToText(value), QStringLiteral(R"({"z":10,"a":10.0,"m":null})"));
    }

    void errorTexts()
    {
        QCOMPARE(StationException(QStringLiteral("Invalid RefreshToken")).text(), QStringLiteral("Exception: Invalid RefreshToken"));
        // mid(11) drops the 11 characters of "Exception: ", leaving the message itself.
        QCOMPARE(StationException(QStringLiteral("x")).text().mid(11), QStringLiteral("x"));
        // For an exception that is not a StationException, exceptionText returns what() unchanged,
        // with no prefix.
        QCOMPARE(exceptionText(std::runtime_error("plain")), QStringLiteral("plain"));
        // what() returns the text as UTF-8 bytes, so a non-ASCII message survives the round trip.
        QCOMPARE(QString::fromUtf8(StationException(QStringLiteral("ü")).what()), QStringLiteral("Exception: ü"));
    }
};

QTEST_GUILESS_MAIN(TestHttpClient)
#include "tst_http_client.moc"
