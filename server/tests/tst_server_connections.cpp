// Connections written byte by byte: limits act while a request arrives, silent connections end.
#include "test_server.h"

#include <QtTest>

#include <memory>
#include <vector>

Q_DECLARE_METATYPE(ServerConfig)

namespace {

constexpr qint64 kLimit = 64 * 1024;

ServerConfig smallLimits()
{
    ServerConfig config = TestServer::defaults();
    config.maxBodyBytes = kLimit;
    config.maxHeadBytes = 8 * 1024;
    config.refusalLingerMs = 100;
    return config;
}

// Connections fall silent here after a fraction of a second.
ServerConfig shortPatience()
{
    ServerConfig config = TestServer::defaults();
    config.idleTimeoutMs = 300;
    config.handshakeTimeoutMs = 300;
    return config;
}

// Where the abusive clients of a test connect from; the station signs in from 127.0.0.1.
const QHostAddress abuser(QStringLiteral("127.0.0.2"));

enum class Abuse { SilentTcp, SilentTls, TrickledHead, TrickledBody };

// Sends one byte after another, a tenth of a second apart, until the server ends the connection
// (or far longer than any deadline of the tests).
void trickle(RawConnection &c, const QByteArray &bytes)
{
    for (qsizetype i = 0; i < bytes.size() && c.isOpen(); ++i) {
        c.send(bytes.mid(i, 1));
        QTest::qWait(100);
    }
}

QByteArray head(const QByteArray &requestLine, const QByteArray &framing)
{
    return requestLine + "\r\nHost: localhost\r\nContent-Type: application/json\r\n" + framing + "\r\n\r\n";
}

QByteArray chunk(qint64 size)
{
    return QByteArray::number(size, 16) + "\r\n" + QByteArray(size, 'x') + "\r\n";
}

} // namespace

class TstServerConnections : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void bodiesAreMeasuredWhileTheyArrive_data();
    void bodiesAreMeasuredWhileTheyArrive();
    void framingIsFollowedFromRequestToRequest();
    void oversizedHeadIsRefused();
    void silentConnectionsAreClosed_data();
    void silentConnectionsAreClosed();
    void abusiveClientsLockNobodyOut_data();
    void abusiveClientsLockNobodyOut();
    void endedConnectionsNoLongerCount();

private:
    std::unique_ptr<TestServer> m_s;
    std::unique_ptr<TestServer> m_impatient;
};

void TstServerConnections::initTestCase()
{
    m_s = std::make_unique<TestServer>(smallLimits());
    QVERIFY2(m_s->ok(), qPrintable(m_s->error()));
    m_impatient = std::make_unique<TestServer>(shortPatience());
    QVERIFY2(m_impatient->ok(), qPrintable(m_impatient->error()));
}

void TstServerConnections::bodiesAreMeasuredWhileTheyArrive_data()
{
    // What the client sends before it waits for the answer. Where the answer is a refusal the
    // rest of the body is never sent: the answer has to come without it.
    QTest::addColumn<QByteArray>("sent");
    QTest::addColumn<int>("status");

    const QByteArray lookup = "POST /apiExtern/events/visitors/checkinInfos HTTP/1.1";
    const QByteArray token = "POST /auth/oauth/token HTTP/1.1";
    QTest::newRow("declared length one over the limit")
        << head(lookup, "Content-Length: " + QByteArray::number(kLimit + 1)) << 413;
    QTest::newRow("declared length of a terabyte, token endpoint")
        << head(token, "Content-Length: 1000000000000") << 413;
    QTest::newRow("declared length beyond any number")
        << head(lookup, "Content-Length: 99999999999999999999999999") << 413;
    QTest::newRow("chunks passing the limit")
        << head(lookup, "Transfer-Encoding: chunked") + chunk(kLimit / 2) + chunk(kLimit / 2) + "1\r\n" << 413;
    QTest::newRow("one chunk declared over the limit")
        << head(lookup, "Transfer-Encoding: chunked") + QByteArray::number(kLimit + 1, 16) + "\r\n" << 413;
    // Up to the limit a body gets through, to the sign-in check (no token here: 401).
    QTest::newRow("declared length at the limit, body sent")
        << head(lookup, "Content-Length: " + QByteArray::number(kLimit)) + QByteArray(kLimit, ' ') << 401;
    QTest::newRow("chunks up to the limit")
        << head(lookup, "Transfer-Encoding: chunked") + chunk(kLimit / 2) + chunk(kLimit / 2) + "0\r\n\r\n" << 401;
}

void TstServerConnections::bodiesAreMeasuredWhileTheyArrive()
{
    QFETCH(QByteArray, sent);
    QFETCH(int, status);
    RawConnection c(*m_s);
    QVERIFY(c.ready());
    c.send(sent);
    const Reply r = c.answer();
    QVERIFY2(r.networkError.isEmpty(), qPrintable(r.networkError));
    QCOMPARE(r.status, status);
    if (status == 413) {
        // Refused before authentication, in the shape of the other refusals.
        QCOMPARE(r.json()["errorNumber"], 413);
        QCOMPARE(r.json()["errorMessage"], "SCANNER.ERROR.413");
        QCOMPARE(r.header("connection"), QByteArray("close"));
        QVERIFY(c.closedByServer());
    }
}

void TstServerConnections::framingIsFollowedFromRequestToRequest()
{
    // One connection, request after request. The first body contains text that looks like a
    // head with a huge length: it is body, not a request of its own.
    RawConnection c(*m_s);
    QVERIFY(c.ready());
    const QByteArray tricky = "\r\n\r\nPOST / HTTP/1.1\r\nContent-Length: 99999999999\r\n\r\n";
    c.send(head("POST /apiExtern/events/visitors/checkinInfos HTTP/1.1",
                "Content-Length: " + QByteArray::number(tricky.size())) + tricky);
    QCOMPARE(c.answer().status, 401);
    c.send(head("GET /auth HTTP/1.1", "Content-Length: 0"));
    QCOMPARE(c.answer().status, 200);
    const QByteArray chunked = head("POST /auth/oauth/token HTTP/1.1", "Transfer-Encoding: chunked")
        + chunk(10) + "0\r\n\r\n";
    c.send(chunked);
    QCOMPARE(c.answer().status, 401);
    c.send(head("GET /auth HTTP/1.1", "Content-Length: 0"));
    QCOMPARE(c.answer().status, 200);
    // And the limit still holds for the next request.
    c.send(head("POST /auth/oauth/token HTTP/1.1", "Content-Length: " + QByteArray::number(kLimit + 1)));
    QCOMPARE(c.answer().status, 413);
}

void TstServerConnections::oversizedHeadIsRefused()
{
    RawConnection c(*m_s);
    QVERIFY(c.ready());
    QByteArray headers = "GET /auth HTTP/1.1\r\nHost: localhost\r\n";
    while (headers.size() <= 8 * 1024)
        headers += "X-Filler: " + QByteArray(100, 'f') + "\r\n";
    // The head never ends; the answer comes anyway.
    c.send(headers);
    const Reply r = c.answer();
    QCOMPARE(r.status, 431);
    QVERIFY(c.closedByServer());
}

void TstServerConnections::silentConnectionsAreClosed_data()
{
    QTest::addColumn<bool>("tls");
    QTest::addColumn<QByteArray>("sent");
    QTest::addColumn<bool>("answered");

    QTest::newRow("no TLS handshake") << false << QByteArray() << false;
    QTest::newRow("nothing after the handshake") << true << QByteArray() << false;
    QTest::newRow("half a head") << true << QByteArray("GET /auth HTTP/1.1\r\nHost: loc") << false;
    QTest::newRow("half a body") << true << head("POST /auth/oauth/token HTTP/1.1", "Content-Length: 100") + "username=" << false;
    QTest::newRow("after an answer") << true << head("GET /auth HTTP/1.1", "Content-Length: 0") << true;
}

void TstServerConnections::silentConnectionsAreClosed()
{
    QFETCH(bool, tls);
    QFETCH(QByteArray, sent);
    QFETCH(bool, answered);
    RawConnection c(*m_impatient, tls ? RawConnection::Mode::Tls : RawConnection::Mode::PlainTcp);
    QVERIFY(c.ready());
    if (!sent.isEmpty())
        c.send(sent);
    if (answered)
        QCOMPARE(c.answer().status, 200);
    QVERIFY(c.closedByServer());
}

void TstServerConnections::abusiveClientsLockNobodyOut_data()
{
    QTest::addColumn<int>("abuse");
    QTest::addColumn<int>("connections"); // opened one after another from the abusive address
    QTest::addColumn<int>("firstRefused"); // the first of them closed at once; -1: none
    QTest::addColumn<bool>("lastEnds");    // the server ends the last of them
    QTest::addColumn<ServerConfig>("config");

    // Each deadline long unless the case is about it, so only the limit under test can help.
    ServerConfig patient = TestServer::defaults();
    patient.idleTimeoutMs = 120000;
    patient.handshakeTimeoutMs = 120000;
    patient.headTimeoutMs = 120000;
    patient.bodyGraceMs = 120000;

    ServerConfig uncapped = patient;
    uncapped.maxConnectionsPerAddress = 1000;
    QTest::newRow("silent TCP, more than the accept queue")
        << int(Abuse::SilentTcp) << 100 << -1 << false << uncapped;
    QTest::newRow("silent TCP, more than the address cap")
        << int(Abuse::SilentTcp) << 100 << 64 << true << patient;
    QTest::newRow("silent after the handshake, more than the address cap")
        << int(Abuse::SilentTls) << 100 << 64 << true << patient;
    ServerConfig total = patient;
    total.maxConnections = 8;
    total.handshakeTimeoutMs = 500;
    // The cap in all locks everybody out for a moment; the handshake deadline ends it.
    QTest::newRow("silent TCP, more than the cap in all")
        << int(Abuse::SilentTcp) << 9 << 8 << true << total;
    ServerConfig handshake = patient;
    handshake.handshakeTimeoutMs = 500;
    QTest::newRow("silent TCP past the handshake deadline") << int(Abuse::SilentTcp) << 1 << -1 << true << handshake;
    ServerConfig slowHead = patient;
    slowHead.headTimeoutMs = 500;
    QTest::newRow("head sent byte by byte") << int(Abuse::TrickledHead) << 1 << -1 << true << slowHead;
    ServerConfig slowBody = patient;
    slowBody.bodyGraceMs = 500;
    slowBody.minBodyBytesPerSecond = 100;
    QTest::newRow("body sent byte by byte") << int(Abuse::TrickledBody) << 1 << -1 << true << slowBody;
}

void TstServerConnections::abusiveClientsLockNobodyOut()
{
    QFETCH(int, abuse);
    QFETCH(int, connections);
    QFETCH(int, firstRefused);
    QFETCH(bool, lastEnds);
    QFETCH(ServerConfig, config);
    TestServer s(config);
    QVERIFY2(s.ok(), qPrintable(s.error()));

    const auto mode = Abuse(abuse) == Abuse::SilentTcp ? RawConnection::Mode::PlainTcp : RawConnection::Mode::Tls;
    std::vector<std::unique_ptr<RawConnection>> open;
    for (int i = 0; i < connections; ++i) {
        open.push_back(std::make_unique<RawConnection>(s, mode, abuser));
        if (firstRefused >= 0 && i >= firstRefused)
            QVERIFY2(open.back()->closedByServer(), qPrintable(QStringLiteral("connection %1 stayed").arg(i)));
        else
            QVERIFY2(open.back()->ready(), qPrintable(QStringLiteral("connection %1 not accepted").arg(i)));
    }
    RawConnection &last = *open.back();
    // A minute of bytes: ended while it still sends, however often it sends.
    const QByteArray endless(600, 'x');
    if (Abuse(abuse) == Abuse::TrickledHead) {
        trickle(last, "POST /auth/oauth/token HTTP/1.1\r\nHost: localhost\r\nX-Slow: " + endless);
        QVERIFY(!last.isOpen());
    }
    if (Abuse(abuse) == Abuse::TrickledBody) {
        last.send(head("POST /auth/oauth/token HTTP/1.1", "Content-Length: 100000"));
        trickle(last, endless);
        QVERIFY(!last.isOpen());
    }
    if (lastEnds)
        QVERIFY(last.closedByServer());
    // The abusers the server keeps are still there for the sign-in (but for the cap in all,
    // which admits nobody until the deadline ends them).
    if (Abuse(abuse) != Abuse::SilentTcp || config.maxConnections > connections) {
        for (int i = 0; i < qMin(connections - 1, firstRefused < 0 ? connections - 1 : firstRefused); ++i)
            QVERIFY2(open[size_t(i)]->isOpen(), qPrintable(QStringLiteral("connection %1 ended").arg(i)));
    } else {
        for (const auto &c : open)
            QVERIFY(c->closedByServer());
    }
    QVERIFY(!s.login().isEmpty());
}

void TstServerConnections::endedConnectionsNoLongerCount()
{
    // Connections that come and go, far more than the cap of their address over time.
    ServerConfig config = TestServer::defaults();
    config.maxConnectionsPerAddress = 2;
    TestServer s(config);
    QVERIFY2(s.ok(), qPrintable(s.error()));
    // Served ones, and ones that fail their handshake (plain HTTP to the TLS port).
    for (int i = 0; i < 10; ++i) {
        RawConnection served(s, RawConnection::Mode::Tls, abuser);
        QVERIFY2(served.ready(), qPrintable(QStringLiteral("connection %1").arg(i)));
        served.send(head("GET /auth HTTP/1.1", "Connection: close"));
        QCOMPARE(served.answer().status, 200);
        QVERIFY(served.closedByServer());
        RawConnection plain(s, RawConnection::Mode::PlainTcp, abuser);
        QVERIFY(plain.ready());
        plain.send(head("GET /auth HTTP/1.1", "Connection: close"));
        QVERIFY(plain.closedByServer());
    }
}

QTEST_GUILESS_MAIN(TstServerConnections)
#include "tst_server_connections.moc"
