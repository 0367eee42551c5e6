#include "connection_guard.h"

#include "http_types.h"

#include <QTcpSocket>

namespace {

// Bytes of a chunk-size line or a trailer line; real ones are a few dozen.
constexpr qsizetype kMaxLineBytes = 4096;
// What a refused connection may still send (the rest of the body it had started) before it is
// cut off instead of waited for.
constexpr qint64 kMaxDrainBytes = 64 * 1024 * 1024;

QByteArray refusal(int status)
{
    HttpError e = status == 413
        ? apiError(413, "payload_too_large", "PAYLOAD_TOO_LARGE", QStringLiteral("SCANNER.ERROR.413"))
        : status == 431
        ? apiError(431, "headers_too_large", "HEADERS_TOO_LARGE", QStringLiteral("SCANNER.ERROR.400"))
        : status == 408
        ? apiError(408, "request_timeout", "REQUEST_TIMEOUT", QStringLiteral("SCANNER.ERROR.400"))
        : badRequest(QStringLiteral("The request is not framed as HTTP/1.1 allows"));
    e.body["errorNumber"] = status;
    return HttpResponse::json(e.body, status).toBytes(true);
}

} // namespace

ConnectionGuard::ConnectionGuard(QTcpSocket *socket, const Limits &limits)
    : QObject(socket), m_socket(socket), m_limits(limits)
{
    m_idle.setSingleShot(true);
    m_idle.setInterval(m_limits.idleTimeoutMs);
    connect(&m_idle, &QTimer::timeout, this, &ConnectionGuard::onIdle);
    m_headDeadline.setSingleShot(true);
    m_headDeadline.setInterval(m_limits.headTimeoutMs);
    connect(&m_headDeadline, &QTimer::timeout, this, [this] {
        // The request line of the last request is not this one's.
        m_requestLine.clear();
        refuse(408);
    });
    // Checked a few times within the grace, so a body that falls behind goes soon after it.
    m_rateCheck.setInterval(qBound(50, m_limits.bodyGraceMs / 4, 1000));
    connect(&m_rateCheck, &QTimer::timeout, this, &ConnectionGuard::checkBodyRate);
    connect(socket, &QIODevice::readyRead, this, &ConnectionGuard::onReadyRead);
    connect(socket, &QIODevice::bytesWritten, this, &ConnectionGuard::touch);
    touch();
}

ConnectionGuard *ConnectionGuard::watch(QTcpSocket *socket, const Limits &limits)
{
    return new ConnectionGuard(socket, limits);
}

ConnectionGuard *ConnectionGuard::of(QTcpSocket *socket)
{
    return socket ? socket->findChild<ConnectionGuard *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

void ConnectionGuard::followReader()
{
    if (m_following)
        return;
    m_following = true;
    // The server may have read what had come already when it took the connection.
    m_unread = m_socket->bytesAvailable();
    // Connected after the server's own slot, so it runs after the server has read.
    connect(m_socket, &QIODevice::readyRead, this, [this] { m_unread = m_socket->bytesAvailable(); });
}

void ConnectionGuard::onReadyRead()
{
    if (m_state == State::Refused) {
        drain();
        return;
    }
    touch();
    const qint64 available = m_socket->bytesAvailable();
    const qint64 fresh = available - m_unread;
    // Until the server has read, all of it stays unread.
    m_unread = available;
    if (fresh <= 0)
        return;
    const QByteArray bytes = m_socket->peek(available);
    scan(bytes.constData() + (bytes.size() - fresh), fresh);
}

void ConnectionGuard::scan(const char *data, qint64 size)
{
    const char *p = data;
    const char *const end = data + size;
    while (p < end && m_state != State::Refused) {
        switch (m_state) {
        case State::Head: {
            // Every byte would restart the idle timer: the head's deadline is what stops a
            // client that sends it byte by byte.
            if (!m_headDeadline.isActive())
                m_headDeadline.start();
            const char *nl = static_cast<const char *>(memchr(p, '\n', size_t(end - p)));
            const char *lineEnd = nl ? nl + 1 : end;
            m_line.append(p, lineEnd - p);
            p = lineEnd;
            if (m_line.size() > m_limits.maxHeadBytes) {
                refuse(431);
                break;
            }
            if (!nl)
                break;
            const QByteArray line = m_line.mid(m_lineStart).trimmed();
            if (!line.isEmpty()) {
                m_lineStart = m_line.size();
            } else if (m_lineStart == 0) {
                // Blank lines before the request line (a line break some clients send after
                // a body) are no head.
                m_line.clear();
            } else {
                const QByteArray head = m_line;
                m_line.clear();
                m_lineStart = 0;
                startBody(head);
            }
            break;
        }
        case State::Body: {
            const qint64 n = qMin<qint64>(m_remaining, end - p);
            p += n;
            m_remaining -= n;
            m_bodyArrived += n;
            if (m_remaining == 0) {
                m_state = State::Head;
                m_rateCheck.stop();
            }
            break;
        }
        case State::ChunkSize:
        case State::Trailer:
        case State::ChunkEnd: {
            const char *nl = static_cast<const char *>(memchr(p, '\n', size_t(end - p)));
            const char *lineEnd = nl ? nl + 1 : end;
            m_line.append(p, lineEnd - p);
            m_bodyArrived += lineEnd - p;
            p = lineEnd;
            if (m_line.size() > kMaxLineBytes) {
                refuse(m_state == State::Trailer ? 431 : 400);
                break;
            }
            if (!nl)
                break;
            const QByteArray line = m_line.trimmed();
            m_line.clear();
            if (m_state == State::ChunkEnd) {
                m_state = State::ChunkSize;
            } else if (m_state == State::Trailer) {
                if (line.isEmpty()) {
                    m_state = State::Head;
                    m_rateCheck.stop();
                }
            } else {
                const qsizetype extension = line.indexOf(';');
                bool ok = false;
                const qint64 chunk = (extension < 0 ? line : line.left(extension)).trimmed().toLongLong(&ok, 16);
                if (!ok || chunk < 0) {
                    refuse(400);
                    break;
                }
                if (chunk == 0) {
                    m_state = State::Trailer;
                } else if (chunk > m_limits.maxBodyBytes - m_bodyBytes) {
                    // The chunk would carry the body past the limit: refused before it arrives.
                    refuse(413);
                } else {
                    m_remaining = chunk;
                    m_state = State::ChunkData;
                }
            }
            break;
        }
        case State::ChunkData: {
            const qint64 n = qMin<qint64>(m_remaining, end - p);
            p += n;
            m_remaining -= n;
            m_bodyBytes += n;
            m_bodyArrived += n;
            if (m_remaining == 0)
                m_state = State::ChunkEnd;
            break;
        }
        case State::Refused:
            break;
        }
    }
}

void ConnectionGuard::startBody(const QByteArray &head)
{
    m_headDeadline.stop();
    qint64 length = 0;
    bool chunked = false;
    const QList<QByteArray> lines = head.trimmed().split('\n');
    m_requestLine = lines.value(0).trimmed();
    for (const QByteArray &raw : lines) {
        const qsizetype colon = raw.indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArray name = raw.left(colon).trimmed().toLower();
        const QByteArray value = raw.mid(colon + 1).trimmed();
        if (name == "content-length") {
            bool ok = false;
            const qint64 declared = value.toLongLong(&ok);
            // A length that is no number is the parser's to refuse; a huge one is ours.
            if (!ok && !value.isEmpty() && value.front() >= '0' && value.front() <= '9')
                length = std::numeric_limits<qint64>::max();
            else if (ok)
                length = qMax(length, declared);
        } else if (name == "transfer-encoding" && value.toLower().contains("chunked")) {
            chunked = true;
        }
    }
    if (chunked) {
        m_bodyBytes = 0;
        m_state = State::ChunkSize;
        startBodyClock();
        return;
    }
    if (length > m_limits.maxBodyBytes) {
        refuse(413);
        return;
    }
    m_remaining = length;
    m_state = length > 0 ? State::Body : State::Head;
    if (length > 0)
        startBodyClock();
}

void ConnectionGuard::startBodyClock()
{
    m_bodyArrived = 0;
    m_bodyClock.start();
    m_rateCheck.start();
}

void ConnectionGuard::checkBodyRate()
{
    const qint64 elapsed = m_bodyClock.elapsed();
    if (elapsed < m_limits.bodyGraceMs)
        return;
    if (m_bodyArrived * 1000 < m_limits.minBodyBytesPerSecond * elapsed)
        refuse(408);
}

void ConnectionGuard::refuse(int status)
{
    // A head that never ended has its request line at the start of what came.
    QByteArray requestLine = m_requestLine;
    if (m_state == State::Head && !m_line.isEmpty()) {
        const QByteArray text = m_line.trimmed();
        const qsizetype nl = text.indexOf('\n');
        requestLine = (nl < 0 ? text : text.left(nl)).left(8 * 1024).trimmed();
    }
    m_state = State::Refused;
    m_headDeadline.stop();
    m_rateCheck.stop();
    // Nobody else reads from this connection again: the request never reaches a handler, and
    // what is still on its way is thrown away instead of buffered.
    disconnect(m_socket, &QIODevice::readyRead, nullptr, nullptr);
    connect(m_socket, &QIODevice::readyRead, this, &ConnectionGuard::drain);
    drain();
    answer(expectAnswer(), refusal(status), true);
    emit refused(requestLine, status);
}

void ConnectionGuard::drain()
{
    // The server may have a transaction open on a request it was reading; committing lets
    // the bytes go instead of keeping them for a rollback.
    if (m_socket->isTransactionStarted())
        m_socket->commitTransaction();
    m_drained += m_socket->skip(m_socket->bytesAvailable());
    if (m_drained > kMaxDrainBytes) {
        m_socket->abort();
        return;
    }
    touch();
}

quint64 ConnectionGuard::expectAnswer()
{
    return m_nextTicket++;
}

void ConnectionGuard::answer(quint64 ticket, const QByteArray &bytes, bool close)
{
    m_ready.insert(ticket, {bytes, close});
    flush();
}

void ConnectionGuard::flush()
{
    while (!m_closing && !m_ready.isEmpty() && m_ready.firstKey() == m_nextToSend) {
        const auto [bytes, close] = m_ready.take(m_nextToSend);
        ++m_nextToSend;
        if (m_socket->state() != QAbstractSocket::ConnectedState)
            return;
        m_socket->write(bytes);
        if (close) {
            m_closing = true;
            // A refused client may still be sending the body: reading on a little longer lets
            // it see the answer instead of a reset connection. A fixed time, however much
            // more it sends.
            if (m_state == State::Refused)
                m_idle.start(qMin(m_limits.idleTimeoutMs, m_limits.lingerMs));
            else
                end();
            return;
        }
    }
    if (m_stopping && m_nextToSend == m_nextTicket) {
        end();
        return;
    }
    touch();
}

void ConnectionGuard::stop()
{
    m_stopping = true;
    // Requests that have not fully come are never started.
    disconnect(m_socket, &QIODevice::readyRead, nullptr, nullptr);
    m_headDeadline.stop();
    m_rateCheck.stop();
    if (m_closing || m_nextToSend == m_nextTicket)
        end();
}

void ConnectionGuard::touch()
{
    if (m_closing)
        return;
    m_patience = 0;
    if (m_socket->state() != QAbstractSocket::UnconnectedState)
        m_idle.start();
}

void ConnectionGuard::onIdle()
{
    // A handler still at work on an answer (a sign-in in the queue for hashing) is not idle
    // silence; a few rounds of waiting are allowed before the connection goes anyway.
    if (!m_closing && m_nextToSend < m_nextTicket && ++m_patience <= 3) {
        m_idle.start();
        return;
    }
    end();
}

void ConnectionGuard::end()
{
    m_closing = true;
    m_idle.stop();
    m_headDeadline.stop();
    m_rateCheck.stop();
    m_socket->disconnectFromHost();
    // A peer that reads nothing keeps the last answer in the buffer and the connection open.
    QTimer::singleShot(m_limits.idleTimeoutMs, m_socket, [socket = m_socket] {
        if (socket->state() != QAbstractSocket::UnconnectedState)
            socket->abort();
    });
}
