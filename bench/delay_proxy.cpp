#include "delay_proxy.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <algorithm>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

namespace {
// One direction of one connection: the chunks read, each with the moment it may be written.
class Pipe : public QObject
{
public:
    Pipe(QTcpSocket *to, const QElapsedTimer &clock, std::atomic<qint64> &bytes, std::atomic<qint64> &lateNs, QObject *parent)
        : QObject(parent)
        , _to(to)
        , _clock(clock)
        , _bytes(bytes)
        , _lateNs(lateNs)
    {
        _timer.setSingleShot(true);
        _timer.setTimerType(Qt::PreciseTimer);
        connect(&_timer, &QTimer::timeout, this, &Pipe::flush);
    }

    void push(QByteArray data, qint64 dueNs) { queue(Chunk{dueNs, std::move(data), false}); }
    // The other side has closed: so does this one, once everything read before has gone out.
    void pushClose(qint64 dueNs) { queue(Chunk{dueNs, {}, true}); }

    // Called after each chunk written.
    std::function<void()> written;

    // Writes what is due and waits for the next; called again once the socket has connected.
    void flush()
    {
        if (_to->state() != QAbstractSocket::ConnectedState)
            return;
        const qint64 now = _clock.nsecsElapsed();
        // Timers count whole milliseconds: a chunk goes when it is due within half of one, so
        // the relay is as often early as late instead of up to a millisecond late each time.
        while (!_queue.empty() && _queue.front().dueNs - now <= halfMs) {
            Chunk chunk = std::move(_queue.front());
            _queue.pop_front();
            if (chunk.close) {
                _queue.clear();
                _to->disconnectFromHost();
                return;
            }
            _to->write(chunk.data);
            _bytes += chunk.data.size();
            _lateNs += now - chunk.dueNs;
            if (written)
                written();
        }
        if (!_queue.empty())
            _timer.start(static_cast<int>((_queue.front().dueNs - now + halfMs) / 1000000));
    }

private:
    static constexpr qint64 halfMs = 500000;

    struct Chunk
    {
        qint64 dueNs;
        QByteArray data;
        bool close;
    };

    void queue(Chunk chunk)
    {
        // Never before an earlier chunk: the order holds even when the round trip changes.
        chunk.dueNs = std::max(chunk.dueNs, _lastDueNs);
        _lastDueNs = chunk.dueNs;
        _queue.push_back(std::move(chunk));
        if (_queue.size() == 1)
            flush();
    }

    QTcpSocket *_to;
    const QElapsedTimer &_clock;
    std::atomic<qint64> &_bytes;
    std::atomic<qint64> &_lateNs;
    std::deque<Chunk> _queue;
    qint64 _lastDueNs = 0;
    QTimer _timer;
};

void noDelay(QTcpSocket *socket)
{
    // The relay adds its own delay only: Nagle's algorithm must not hold small writes back.
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
}
} // namespace

// Lives in the proxy's thread, as do all its sockets.
class DelayRelay : public QObject
{
public:
    DelayRelay(quint16 targetPort, const std::atomic<qint64> &halfTripNs, std::atomic<int> &accepted, std::atomic<qint64> &bytes,
               std::atomic<qint64> &serverNs, std::atomic<qint64> &lateNs)
        : _targetPort(targetPort)
        , _halfTripNs(halfTripNs)
        , _accepted(accepted)
        , _bytes(bytes)
        , _serverNs(serverNs)
        , _lateNs(lateNs)
    {
    }

    // Runs in the proxy's thread; the port, or 0 when it cannot listen.
    quint16 listen()
    {
        _clock.start();
        _server = new QTcpServer(this);
        connect(_server, &QTcpServer::newConnection, this, &DelayRelay::accept);
        return _server->listen(QHostAddress::LocalHost, 0) ? _server->serverPort() : 0;
    }

private:
    void accept()
    {
        while (QTcpSocket *client = _server->nextPendingConnection()) {
            ++_accepted;
            auto *link = new QObject(this);
            client->setParent(link);
            noDelay(client);
            auto *upstream = new QTcpSocket(link);
            auto *up = new Pipe(upstream, _clock, _bytes, _lateNs, link);
            auto *down = new Pipe(client, _clock, _bytes, _lateNs, link);
            // The first bytes leave only after the TCP handshake's round trip (SYN, SYN-ACK),
            // which the loopback connection to this relay did not pay.
            const qint64 openNs = _clock.nsecsElapsed() + 2 * _halfTripNs.load();
            // When the last bytes went to the server with no answer since: the server's time runs.
            auto sentNs = std::make_shared<std::optional<qint64>>();
            up->written = [this, sentNs] { *sentNs = _clock.nsecsElapsed(); };

            const auto fromClient = [this, client, up, openNs] {
                const QByteArray data = client->readAll();
                if (!data.isEmpty())
                    up->push(data, std::max(_clock.nsecsElapsed(), openNs) + _halfTripNs.load());
            };
            const auto fromServer = [this, upstream, down, sentNs] {
                const QByteArray data = upstream->readAll();
                if (data.isEmpty())
                    return;
                const qint64 now = _clock.nsecsElapsed();
                if (*sentNs) {
                    _serverNs += now - **sentNs;
                    sentNs->reset();
                }
                down->push(data, now + _halfTripNs.load());
            };
            const auto endWhenBothClosed = [client, upstream, link] {
                if (client->state() == QAbstractSocket::UnconnectedState && upstream->state() == QAbstractSocket::UnconnectedState)
                    link->deleteLater();
            };
            connect(client, &QIODevice::readyRead, link, fromClient);
            connect(upstream, &QIODevice::readyRead, link, fromServer);
            auto reached = std::make_shared<bool>(false);
            connect(upstream, &QAbstractSocket::connected, link, [upstream, up, reached] {
                *reached = true;
                noDelay(upstream);
                up->flush();
            });
            connect(client, &QAbstractSocket::disconnected, link, [this, fromClient, up, endWhenBothClosed] {
                fromClient();
                up->pushClose(_clock.nsecsElapsed() + _halfTripNs.load());
                endWhenBothClosed();
            });
            connect(upstream, &QAbstractSocket::disconnected, link, [this, fromServer, down, endWhenBothClosed] {
                fromServer();
                down->pushClose(_clock.nsecsElapsed() + _halfTripNs.load());
                endWhenBothClosed();
            });
            // The server cannot be reached: the client's connection ends at once. (A server that
            // closes later is passed on in order, as above.)
            connect(upstream, &QAbstractSocket::errorOccurred, link, [client, reached, endWhenBothClosed](QAbstractSocket::SocketError) {
                if (!*reached) {
                    client->abort();
                    endWhenBothClosed();
                }
            });
            upstream->connectToHost(QHostAddress::LocalHost, _targetPort);
        }
    }

    quint16 _targetPort;
    const std::atomic<qint64> &_halfTripNs;
    std::atomic<int> &_accepted;
    std::atomic<qint64> &_bytes;
    std::atomic<qint64> &_serverNs;
    std::atomic<qint64> &_lateNs;
    QElapsedTimer _clock;
    QTcpServer *_server = nullptr;
};

DelayProxy::DelayProxy(quint16 targetPort)
    : _targetPort(targetPort)
{
    _thread.setObjectName(QStringLiteral("DelayProxy"));
}

DelayProxy::~DelayProxy()
{
    if (!_thread.isRunning()) {
        delete _relay;
        return;
    }
    // The relay and its sockets go with their thread.
    _thread.quit();
    _thread.wait();
}

bool DelayProxy::start()
{
    _relay = new DelayRelay(_targetPort, _halfTripNs, _accepted, _bytes, _serverNs, _lateNs);
    _relay->moveToThread(&_thread);
    QObject::connect(&_thread, &QThread::finished, _relay, &QObject::deleteLater);
    _thread.start();
    QMetaObject::invokeMethod(_relay, [this] { _port = _relay->listen(); }, Qt::BlockingQueuedConnection);
    return _port != 0;
}

void DelayProxy::setRoundTrip(std::chrono::milliseconds roundTrip)
{
    _halfTripNs = std::chrono::nanoseconds(roundTrip).count() / 2;
}
