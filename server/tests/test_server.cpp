/*
 * Test helpers that run a GuestServer inside the test process, on a port the system picks and with
 * its data in a temporary directory, and talk to it over HTTPS. The TestServer constructor
 * prepares and starts the server, then loads the CA certificate the server wrote, so that every
 * request built by request() trusts it. send() runs a nested event loop until the reply is
 * finished; api(), tokenRequest(), login() and lookup() only shape headers and bodies for it.
 * RawConnection drives a socket directly, collects every byte that comes back, and cuts complete
 * HTTP answers off the front of that buffer. The free functions build check-in JSON and read
 * translation tables from the resources.
 */
#include "test_server.h"

#include "translations.h"

#include <QDateTime>
#include <QEventLoop>
#include <QFile>
#include <QNetworkReply>
#include <QSslCertificate>
#include <QTest>

// HTTP header names are compared case-insensitively and the first match wins. An absent header
// gives an empty array, so header("retry-after").toInt() then yields 0.
QByteArray Reply::header(const QByteArray &name) const
{
    for (const auto &h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    return {};
}

// The last argument turns off exceptions. A body that is not JSON, such as an HTML page or an
// empty error, yields a discarded value instead of throwing, so a test can still inspect it.
Json Reply::json() const
{
    return Json::parse(body.constBegin(), body.constEnd(), nullptr, false);
}

ServerConfig TestServer::defaults()
{
    ServerConfig c;
    // Port 0 lets the system choose a free port. start() returns the real port, which base() and
    // RawConnection then use.
    c.port = 0;
    c.quiet = true;
    // The large event's size matters for performance work, not for behaviour; so does the
    // cost of a password check.
    c.largeEventGuests = 200;
    c.passwordHashIterations = 1000;
    return c;
}

TestServer::TestServer(ServerConfig config)
{
    // Each TestServer has its own temporary directory, removed together with m_dir, so servers
    // never share a database. dataDir() exposes it to tests that read the files.
    config.dataDir = m_dir.path();
    m_server = std::make_unique<GuestServer>(config);
    // On failure prepare() fills m_error and m_ok stays false. Callers must check ok() before
    // relying on the port or the TLS configuration.
    if (!m_server->prepare(&m_error))
        return;
    m_port = m_server->start();
    if (m_port == 0) {
        m_error = QStringLiteral("cannot listen");
        return;
    }
    QFile ca(m_server->tlsFiles().caCert);
    ca.open(QIODevice::ReadOnly);
    m_ssl = QSslConfiguration::defaultConfiguration();
    // setCaCertificates replaces the CA list instead of adding to it, so only the certificates in
    // the server's own CA file are accepted.
    m_ssl.setCaCertificates(QSslCertificate::fromData(ca.readAll(), QSsl::Pem));
    m_ok = true;
}

QString TestServer::base() const
{
    return QStringLiteral("https://localhost:%1/").arg(m_port);
}

QNetworkRequest TestServer::request(const QString &path, const QList<QPair<QByteArray, QByteArray>> &headers) const
{
    QNetworkRequest request(QUrl(base() + path));
    request.setSslConfiguration(m_ssl);
    for (const auto &h : headers)
        request.setRawHeader(h.first, h.second);
    return request;
}

QByteArray TestServer::signInForm(const QString &email, const QString &password, const QString &tfaCode)
{
    QUrlQuery form;
    // Each value is percent-encoded before being added. An empty tfaCode still produces a
    // "tfaCode=" item in the body.
    for (const auto &[key, value] : {std::pair{QStringLiteral("username"), email}, {QStringLiteral("password"), password},
                                     {QStringLiteral("scope"), QStringLiteral("app")},
                                     {QStringLiteral("grant_type"), QStringLiteral("password")},
                                     {QStringLiteral("tfaCode"), tfaCode}})
        form.addQueryItem(key, QString::fromLatin1(QUrl::toPercentEncoding(value)));
    return form.toString(QUrl::FullyEncoded).toUtf8();
}

Reply TestServer::send(const QByteArray &method, const QString &path, const QByteArray &body,
                       const QList<QPair<QByteArray, QByteArray>> &headers)
{
    // A server that no longer answers fails the test instead of hanging it.
    m_nam.setTransferTimeout(30000);
    // sendCustomRequest accepts any verb with a body, which DELETE with JSON, as the push-device
    // calls use it, needs.
    QNetworkReply *reply = m_nam.sendCustomRequest(request(path, headers), method, body);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // The loop returns only when the reply finishes, which the transfer timeout guarantees. The
    // server answers during this loop.
    loop.exec();
    Reply r;
    r.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    r.body = reply->readAll();
    r.headers = reply->rawHeaderPairs();
    // Status 0 means no HTTP answer came at all, for example a failed handshake, a timeout or a
    // refused connection. Only then is the error text kept; an HTTP error status leaves
    // networkError empty.
    if (r.status == 0)
        r.networkError = reply->errorString();
    // deleteLater frees the reply at a later event-loop turn, after its status, body and headers
    // have been copied into r.
    reply->deleteLater();
    return r;
}

Reply TestServer::api(const QByteArray &method, const QString &path, const Json &body, const QString &token)
{
    // The bearer header is always sent. An empty token gives "Bearer ", which the bearer tests
    // expect to be refused.
    return send(method, path, QByteArray::fromStdString(body.dump()),
                {{"Content-Type", "application/json; charset=utf-8"}, {"authorization", "Bearer " + token.toUtf8()}});
}

Reply TestServer::api(const QByteArray &method, const QString &path, const QString &token)
{
    return send(method, path, {},
                {{"Content-Type", "application/json"}, {"authorization", "Bearer " + token.toUtf8()}});
}

Reply TestServer::tokenRequest(const QList<QPair<QString, QString>> &fields, const QByteArray &clientId,
                               const QByteArray &clientSecret)
{
    QUrlQuery form;
    for (const auto &f : fields)
        form.addQueryItem(QString::fromLatin1(QUrl::toPercentEncoding(f.first)),
                          QString::fromLatin1(QUrl::toPercentEncoding(f.second)));
    // Client credentials go as HTTP Basic, "id:secret" in base64. The defaults are the
    // compile-time client id and secret, so a server configured with other credentials needs them
    // passed explicitly.
    return send("POST", QStringLiteral("auth/oauth/token"), form.toString(QUrl::FullyEncoded).toUtf8(),
                {{"Content-Type", "application/x-www-form-urlencoded"},
                 {"authorization", "Basic " + (clientId + ':' + clientSecret).toBase64()}});
}

QString TestServer::login(const QString &email, const QString &password, const QString &tfaCode)
{
    const Reply r = tokenRequest({{"username", email}, {"password", password}, {"scope", "app"},
                                  {"grant_type", "password"}, {"tfaCode", tfaCode}});
    if (r.status != 200)
        return {};
    // Any status other than 200 gives an empty string, and so does a 200 whose body has no
    // access_token.
    return fromStd(r.json().value("access_token", ""));
}

Reply TestServer::lookup(const QString &token, const QString &scannedText, const QString &eventId)
{
    Json body;
    // The scanned text travels as base64 of its UTF-8 bytes, so a code containing Ü arrives byte
    // for byte.
    body["data"] = scannedText.toUtf8().toBase64().toStdString();
    body["eventId"] = eventId.toStdString();
    return api("POST", QStringLiteral("apiExtern/events/visitors/checkinInfos"), body, token);
}

RawConnection::RawConnection(const TestServer &server, Mode mode, const QHostAddress &from)
{
    // Each readyRead appends to m_received and answer() consumes from the front, so several
    // answers on one connection are read in order.
    QObject::connect(&m_socket, &QIODevice::readyRead, [this] { m_received += m_socket.readAll(); });
    // Remembered: a server that closes the connection at once may do so before a wait looks.
    QObject::connect(&m_socket, &QAbstractSocket::connected, [this] { m_connected = true; });
    // Binding first fixes the source address, letting one test appear as several clients from
    // different 127.x addresses.
    if (!from.isNull())
        m_socket.bind(from);
    if (mode == Mode::PlainTcp) {
        m_socket.connectToHost(QStringLiteral("127.0.0.1"), server.port());
        // For plain TCP, ready only means the TCP connection was established within 20 s.
        m_ready = QTest::qWaitFor([this] { return m_connected; }, 20000);
        return;
    }
    m_socket.setSslConfiguration(server.sslConfiguration());
    // The address, not the name: a client bound to an IPv4 address cannot try ::1 first.
    m_socket.connectToHostEncrypted(QStringLiteral("127.0.0.1"), server.port());
    // A connection the server closes at once never gets encrypted: no need to wait for it.
    QTest::qWaitFor([this] { return m_socket.isEncrypted() || m_socket.state() == QAbstractSocket::UnconnectedState; },
                    20000);
    // For TLS, ready means the handshake finished. A connection the server closed leaves it false.
    m_ready = m_socket.isEncrypted();
}

void RawConnection::send(const QByteArray &bytes)
{
    m_socket.write(bytes);
    // Written out before the test goes on to wait for an answer.
    QVERIFY(QTest::qWaitFor([this] { return m_socket.bytesToWrite() == 0 && m_socket.encryptedBytesToWrite() == 0; }, 20000));
}

Reply RawConnection::answer()
{
    Reply r;
    qsizetype headEnd = -1;
    qsizetype length = 0;
    // The predicate reruns on every poll. It finds the blank line that ends the head, parses the
    // header lines again into r.headers (cleared first, so repeated polls add no duplicates), and
    // reports completion once Content-Length bytes of body are present. A missing Content-Length
    // counts as 0.
    const auto complete = [&] {
        headEnd = m_received.indexOf("\r\n\r\n");
        if (headEnd < 0)
            return false;
        const QList<QByteArray> lines = m_received.left(headEnd).split('\n');
        r.headers.clear();
        // The first line is the status line, so the header lines start at the second. Splitting on
        // '\n' leaves a trailing '\r', which trimmed() removes.
        for (const QByteArray &line : lines.mid(1)) {
            const qsizetype colon = line.indexOf(':');
            if (colon > 0)
                r.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
        }
        length = r.header("content-length").toLongLong();
        // Example: a head ending at offset 100 with Content-Length 20 needs at least 124 bytes,
        // that is 100, plus 4 for "\r\n\r\n", plus 20 of body.
        return m_received.size() >= headEnd + 4 + length;
    };
    if (!QTest::qWaitFor(complete, 20000)) {
        r.networkError = QStringLiteral("no complete answer");
        return r;
    }
    // "HTTP/1.1 200 OK" split on spaces gives "200" at index 1.
    const QList<QByteArray> statusLine = m_received.left(m_received.indexOf("\r\n")).split(' ');
    r.status = statusLine.value(1).toInt();
    r.body = m_received.mid(headEnd + 4, length);
    // Only this answer is removed; any bytes after it stay for the next answer().
    m_received.remove(0, headEnd + 4 + length);
    return r;
}

bool RawConnection::closedByServer()
{
    return QTest::qWaitFor([this] { return m_socket.state() == QAbstractSocket::UnconnectedState; }, 20000);
}

Json mainGuestRef()
{
    // The main guest is marked by mainGuest true with both escort fields null. escortRef marks an
    // escort by its number instead.
    return Json{{"mainGuest", true}, {"escortPerson", nullptr}, {"escortPersonNumber", nullptr}};
}

Json escortRef(int number)
{
    return Json{{"mainGuest", false}, {"escortPerson", true}, {"escortPersonNumber", number}};
}

Json checkInBody(const Json &checkins, const Json &checkouts, bool autoCheckout, const Json &agreements)
{
    Json body;
    body["origin"] = "app";
    body["printLabels"] = true;
    body["internalNote"] = "";
    // The check-in time is the current time in milliseconds since the epoch.
    body["checkinDate"] = QDateTime::currentMSecsSinceEpoch();
    body["checkinGuests"] = checkins;
    body["checkoutGuests"] = checkouts;
    body["autoCheckout"] = autoCheckout;
    body["agreements"] = agreements;
    body["checkinId"] = nullptr;
    return body;
}

QStringList tableKeys(const QString &language)
{
    // The table is read from the Qt resources. For an unknown language the file does not open, and
    // keysOf receives an empty array.
    QFile f(QStringLiteral(":/translations/%1.json").arg(language));
    f.open(QIODevice::ReadOnly);
    return Translations::keysOf(f.readAll());
}
