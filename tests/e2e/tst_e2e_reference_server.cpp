/*
 * Drives the station's request layer against a running reference server. A small ApiService
 * subclass issues plain GET requests through the same address resolution, bearer headers and send
 * path that the station's services use. One test checks a public endpoint, a refused made-up
 * token, a translation table with its headers, and that the server's output holds no token. The
 * other points the station at a server that has already stopped and expects a network exception.
 */
#include "base/codecs.h"
#include "base/exceptions.h"
#include "reference_server.h"
#include "services/local/domain_service.h"
#include "services/quorvel/api_service.h"
#include "test_environment.h"
#include "wait_task.h"

#include <QTest>

namespace {
// Requests as the station's server services build them.
class ProbeApiService : public ApiService
{
public:
    ProbeApiService()
        : ApiService(QStringLiteral("ProbeApiService"))
    {
    }
    QCoro::Task<HttpResponse> get(QString path, QString token)
    {
        const QString url = co_await serverAddress(path);
        // Built outside the co_await: GCC 12 mishandles brace-initialised temporaries there.
        HttpRequest request{"GET", url, bearerHeaders(token), std::nullopt};
        co_return co_await send(QStringLiteral("get"), std::move(request));
    }
};
} // namespace

// The station's request layer against the real reference server over TLS with its own CA.
class TestE2eReferenceServer : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(_server.start(), qPrintable(_server.error()));
    }

    void stationReachesTheServerThroughItsSelectedAddress()
    {
        TestEnvironment env(TestEnvironment::Http::Network);
        env.setupLocator();
        waitTask(getIt<DomainService>().setDomain(_server.baseUrl()));
        ProbeApiService api;

        QCOMPARE(waitTask(api.get(QStringLiteral("auth"), QString())).statusCode, 200);

        // A request with a made-up token is refused in the way the station recognises.
        const HttpResponse refused = waitTask(api.get(QStringLiteral("auth/accounts"), QStringLiteral("made-up")));
        QCOMPARE(refused.statusCode, 401);
        QVERIFY(refused.body.contains("invalid_token"));

        const HttpResponse table = waitTask(api.get(QStringLiteral("proxy/api/public/translations?part=checkinApp&language=de"), QString()));
        QCOMPARE(table.statusCode, 200);
        QVERIFY(!table.header("last-modified").isEmpty());
        QVERIFY(decodeJsonBody(table.body).is_object());

        QVERIFY2(!_server.output().contains(QStringLiteral("made-up")), "the server must not log tokens");
    }

    void aStoppedServerIsANetworkFailure()
    {
        TestEnvironment env(TestEnvironment::Http::Network);
        env.setupLocator();
        QString deadAddress;
        {
            // The server is started and destroyed within this block, so its address is kept but
            // nothing answers there any more; the request must throw NetworkException rather than
            // return a status code.
            ReferenceServer other;
            QVERIFY2(other.start(), qPrintable(other.error()));
            deadAddress = other.baseUrl();
        }
        waitTask(getIt<DomainService>().setDomain(deadAddress));
        ProbeApiService api;
        QVERIFY_THROWS_EXCEPTION(NetworkException, waitTask(api.get(QStringLiteral("auth"), QString())));
    }

private:
    ReferenceServer _server;
};

// No window is shown in these tests, so an application without GUI suffices.
QTEST_GUILESS_MAIN(TestE2eReferenceServer)
#include "tst_e2e_reference_server.moc"
