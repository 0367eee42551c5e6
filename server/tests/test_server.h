#pragma once

#include "guest_server.h"

#include <QNetworkAccessManager>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTemporaryDir>

#include <memory>

struct Reply
{
    int status = 0;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;
    QString networkError; // empty when the exchange itself worked

    QByteArray header(const QByteArray &name) const;
    Json json() const; // discarded value when the body is not JSON
};

// One reference server in this process, on a free loopback port with a fresh data
// directory, and a client that trusts only the CA the server made.
class TestServer
{
public:
    explicit TestServer(ServerConfig config = defaults());
    static ServerConfig defaults();

    bool ok() const { return m_ok; }
    QString error() const { return m_error; }
    GuestServer &server() { return *m_server; }
    QString dataDir() const { return m_dir.path(); }
    QString base() const;
    quint16 port() const { return m_port; }
    // Trusts the server's CA and nothing else.
    QSslConfiguration sslConfiguration() const { return m_ssl; }

    // A request to the server as send() makes it, for clients of a test's own.
    QNetworkRequest request(const QString &path, const QList<QPair<QByteArray, QByteArray>> &headers = {}) const;
    // The body of a password sign-in at the token endpoint.
    static QByteArray signInForm(const QString &email, const QString &password, const QString &tfaCode = {});

    Reply send(const QByteArray &method, const QString &path, const QByteArray &body = {},
               const QList<QPair<QByteArray, QByteArray>> &headers = {});
    // A JSON request with the bearer token, as the station sends it.
    Reply api(const QByteArray &method, const QString &path, const Json &body, const QString &token);
    Reply api(const QByteArray &method, const QString &path, const QString &token);

    Reply tokenRequest(const QList<QPair<QString, QString>> &fields,
                       const QByteArray &clientId = QUORVEL_DEFAULT_CLIENT_ID,
                       const QByteArray &clientSecret = QUORVEL_DEFAULT_CLIENT_SECRET);
    // Access token of a password sign-in; empty when it failed.
    QString login(const QString &email = QStringLiteral("demo@quorvel.example"),
                  const QString &password = QStringLiteral("quorvel-demo"), const QString &tfaCode = {});

    // The scan lookup for a scanned text.
    Reply lookup(const QString &token, const QString &scannedText, const QString &eventId = {});

private:
    QTemporaryDir m_dir;
    std::unique_ptr<GuestServer> m_server;
    QNetworkAccessManager m_nam;
    QSslConfiguration m_ssl;
    quint16 m_port = 0;
    bool m_ok = false;
    QString m_error;
};

// A connection of a test's own, for requests written byte by byte. Waits run the event loop
// (the server answers in this thread), with generous timeouts.
class RawConnection
{
public:
    enum class Mode { Tls, PlainTcp };
    // from: the local address to connect from (any of 127.0.0.0/8 reaches a loopback server),
    // so that a test can play several clients.
    explicit RawConnection(const TestServer &server, Mode mode = Mode::Tls, const QHostAddress &from = {});

    bool ready() const { return m_ready; }
    bool isOpen() const { return m_socket.state() != QAbstractSocket::UnconnectedState; }
    void send(const QByteArray &bytes);
    // The next complete answer; status 0 when none came.
    Reply answer();
    // Whether the server ends the connection.
    bool closedByServer();
    // Whether anything at all has come back yet (does not wait).
    bool hasReceived() const { return !m_received.isEmpty(); }

private:
    QSslSocket m_socket;
    QByteArray m_received;
    bool m_connected = false;
    bool m_ready = false;
};

// The sample codes the tests rely on.
namespace Sample {
inline const QString single = QStringLiteral("QV-SINGLE-0001");
inline const QString party = QStringLiteral("QV-PARTY-0002");
inline const QString vip = QStringLiteral("QV-VIP-0003");
inline const QString agreements = QStringLiteral("QV-AGREE-0004");
inline const QString threeTickets = QStringLiteral("QV-TICKETS-0005");
inline const QString valueCardHolder = QStringLiteral("QV-HOLDER-0006");
inline const QString valueCard = QStringLiteral("T:QV-VALUE-0006");
inline const QString clientCard = QStringLiteral("ac:QV-CLIENT-0007");
inline const QString umlaut = QStringLiteral("QV-MÜLLER-0008");
inline const QString declined = QStringLiteral("QV-DECLINED-0009");
inline const QString cancelledEvent = QStringLiteral("QV-WINTER-0010");
inline const QString pastEvent = QStringLiteral("QV-SPRING-0011");
inline const QString otherAgency = QStringLiteral("QV-NL-0001");
inline const QString gala = QStringLiteral("ev-sommergala");
inline const QString congress = QStringLiteral("ev-fachkongress");
} // namespace Sample

// JSON for one person of a check-in request.
Json mainGuestRef();
Json escortRef(int number);
// A check-in body as the station builds it.
Json checkInBody(const Json &checkins, const Json &checkouts, bool autoCheckout = false,
                 const Json &agreements = nullptr);
// Translation keys of the compiled-in table of a language.
QStringList tableKeys(const QString &language);
