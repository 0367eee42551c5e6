/*
 * An HTTPS test server on localhost. It loads its certificate and key from the test certificate
 * directory and serves each accepted TLS socket. Each socket buffers incoming bytes, cuts complete
 * HTTP/1.1 requests out of the buffer, records them, and answers from per-route response queues,
 * then the fallback handler, then a 404. Responses can declare a false length, be chunked, trickle
 * one byte at a time, stop before their end, or never be sent, so client time-outs and broken
 * transfers can be tested.
 */
#include "fake_server.h"

#include <QFile>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QTimer>
#include <memory>

namespace {
// An unreadable certificate or key aborts the whole test run instead of starting a server without
// TLS.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("FakeServer: cannot read %s", qPrintable(path));
    return file.readAll();
}

QString routeKey(const QByteArray &method, const QString &target)
{
    // For example, ("GET", "auth/accounts?x=1") gives "GET auth/accounts?x=1", so the query is
    // part of the route.
    return QString::fromLatin1(method) + QLatin1Char(' ') + target;
}

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    default: return "Status";
    }
}
// The body in chunks of at most 1 MiB, with the last (empty) chunk when `complete`.
QByteArray chunkedBody(const QByteArray &body, bool complete)
{
    // 1 << 20 is 0x100000, so a 2.5 MiB body becomes chunks sized "100000", "100000" and "80000"
    // in hex.
    constexpr qsizetype chunk = 1 << 20;
    QByteArray out;
    // About 16 bytes per chunk for its size line and CRLFs, plus room for the closing chunk.
    out.reserve(body.size() + body.size() / chunk * 16 + 32);
    for (qsizetype at = 0; at < body.size(); at += chunk) {
        const QByteArrayView part = QByteArrayView(body).sliced(at, std::min(chunk, body.size() - at));
        out += QByteArray::number(part.size(), 16) + "\r\n";
        out += part;
        out += "\r\n";
    }
    if (complete)
        out += "0\r\n\r\n";
    return out;
}
} // namespace

QByteArray RecordedRequest::header(const QByteArray &name) const
{
    // The first header matching regardless of case; empty when none does.
    for (const auto &[key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

bool RecordedRequest::hasHeaderNamed(const QByteArray &exactName) const
{
    for (const auto &header : headers)
        if (header.first == exactName)
            return true;
    return false;
}

FakeResponse FakeResponse::json(int status, const QByteArray &body)
{
    return FakeResponse{status, {{"Content-Type", "application/json; charset=utf-8"}}, body, false};
}

FakeServer::FakeServer(QObject *parent)
    : QObject(parent)
{
    const QString dir = QStringLiteral(QUORVEL_TEST_CERT_DIR);
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificate(QSslCertificate(readFile(dir + QStringLiteral("/server.pem"))));
    configuration.setPrivateKey(QSslKey(readFile(dir + QStringLiteral("/server.key")), QSsl::Rsa));
    // The server does not ask the client for a certificate.
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    _server.setSslConfiguration(configuration);
    connect(&_server, &QTcpServer::pendingConnectionAvailable, this, [this] {
        // Drains every pending connection; anything that is not a QSslSocket is left unserved.
        while (_server.hasPendingConnections()) {
            auto *socket = qobject_cast<QSslSocket *>(_server.nextPendingConnection());
            if (socket)
                serve(socket);
        }
    });
}

FakeServer::~FakeServer() = default;

QString FakeServer::caPath()
{
    return QStringLiteral(QUORVEL_TEST_CERT_DIR) + QStringLiteral("/ca.pem");
}

bool FakeServer::start()
{
    // Port 0 lets the system pick a free port, which port() reads back; returns false if listening
    // fails.
    return _server.listen(QHostAddress::LocalHost, 0);
}

quint16 FakeServer::port() const
{
    return _server.serverPort();
}

QString FakeServer::baseUrl() const
{
    return QStringLiteral("https://127.0.0.1:%1/").arg(port());
}

void FakeServer::on(const QByteArray &method, const QString &target, FakeResponse response)
{
    _routes[routeKey(method, target)].append(std::move(response));
}

void FakeServer::onOther(std::function<FakeResponse(const RecordedRequest &)> handler)
{
    _other = std::move(handler);
}

void FakeServer::clear()
{
    _routes.clear();
    _requests.clear();
    _other = nullptr;
}

FakeResponse FakeServer::answer(const RecordedRequest &request)
{
    auto it = _routes.find(routeKey(request.method, request.target));
    if (it != _routes.end() && !it->isEmpty())
        return it->size() > 1 ? it->takeFirst() : it->first();
    if (_other)
        return _other(request);
    return FakeResponse::json(404, R"({"error":"not scripted"})");
}

void FakeServer::trickle(QSslSocket *socket, const QByteArray &body, int intervalMs)
{
    // The timer is a child of the socket, so it is deleted with it; the shared counter keeps the
    // position between ticks.
    auto *timer = new QTimer(socket);
    auto sent = std::make_shared<qsizetype>(0);
    connect(timer, &QTimer::timeout, socket, [socket, timer, body, sent] {
        if (*sent >= body.size()) {
            timer->stop();
            return;
        }
        socket->write(body.mid((*sent)++, 1));
    });
    timer->start(intervalMs);
}

void FakeServer::serve(QSslSocket *socket)
{
    // One count per TLS connection; keep-alive requests on the same socket do not add to it.
    ++_connections;
    // Reparented so that sockets still open are deleted with the server; closed ones delete
    // themselves.
    socket->setParent(this);
    // Kept across readyRead calls: it holds a partly received request and any requests sent right
    // behind it.
    auto buffer = std::make_shared<QByteArray>();
    connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
    auto onData = [this, socket, buffer] {
        buffer->append(socket->readAll());
        // Several requests may be in the buffer at once; each pass handles one complete request.
        for (;;) {
            const qsizetype headerEnd = buffer->indexOf("\r\n\r\n");
            if (headerEnd < 0)
                return;
            const QList<QByteArray> lines = buffer->left(headerEnd).split('\n');
            RecordedRequest request;
            const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
            request.method = requestLine.value(0);
            // mid(1) drops the leading "/".
            request.target = QString::fromLatin1(requestLine.value(1).mid(1));
            qsizetype length = 0;
            for (qsizetype i = 1; i < lines.size(); ++i) {
                QByteArray line = lines[i];
                if (line.endsWith('\r'))
                    line.chop(1);
                const qsizetype colon = line.indexOf(':');
                // Lines without a colon, or starting with one, are skipped.
                if (colon <= 0)
                    continue;
                QByteArray value = line.mid(colon + 1);
                while (value.startsWith(' '))
                    value.remove(0, 1);
                request.headers.append({line.left(colon), value});
                if (line.left(colon).compare("content-length", Qt::CaseInsensitive) == 0)
                    length = value.trimmed().toLongLong();
            }
            // Waits for more data until the whole body is in.
            if (buffer->size() < headerEnd + 4 + length)
                return;
            request.body = buffer->mid(headerEnd + 4, length);
            // Removes the consumed request so the next one starts at the front of the buffer.
            buffer->remove(0, headerEnd + 4 + length);
            // Recorded before answering, so requests that hang are still recorded.
            _requests.append(request);

            const FakeResponse response = answer(request);
            // Nothing is written, and requests queued behind it wait for the next readyRead.
            if (response.hang)
                return;
            QByteArray out = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonPhrase(response.status) + "\r\n";
            if (response.chunked)
                out += "Transfer-Encoding: chunked\r\n";
            else
                out += "Content-Length: " + QByteArray::number(response.declaredLength.value_or(response.body.size())) + "\r\n";
            for (const auto &[name, value] : response.headers)
                out += name + ": " + value + "\r\n";
            out += "\r\n";
            if (response.trickleMs > 0) {
                socket->write(out);
                trickle(socket, response.body, response.trickleMs);
                // The loop moves on at once; the body keeps going out tick by tick.
                continue;
            }
            socket->write(out);
            socket->write(response.chunked ? chunkedBody(response.body, !response.unfinished) : response.body);
            // With `unfinished`, the body stops short of its end and nothing more is processed for
            // this batch of bytes.
            if (response.unfinished)
                return;
        }
    };
    connect(socket, &QSslSocket::readyRead, this, onData);
    // Bytes that came with the handshake are already waiting.
    if (socket->bytesAvailable() > 0)
        onData();
}
