#pragma once

#include <QObject>
#include <QThread>
#include <atomic>
#include <chrono>

class DelayRelay;

// A TCP relay on the loopback address that makes a server on the same machine look far away:
// every chunk read from one side is written to the other half a round trip later, in the order
// it came, in both directions. A new connection also pays the TCP handshake's round trip before
// its first bytes leave. The kernel here has no traffic shaping, so the benchmarks put this in
// front of the reference server instead.
//
// The relay runs in a thread of its own, so that work on the caller's thread (the station's user
// interface) never holds up the bytes in flight: what the caller measures beyond the round
// trips is its own time.
class DelayProxy
{
public:
    // Forwards to targetPort on 127.0.0.1.
    explicit DelayProxy(quint16 targetPort);
    ~DelayProxy();
    DelayProxy(const DelayProxy &) = delete;
    DelayProxy &operator=(const DelayProxy &) = delete;

    // Listens on a free port of 127.0.0.1; false when it cannot.
    bool start();
    quint16 port() const { return _port; }

    // Applies to bytes read from now on; bytes already held keep their time.
    void setRoundTrip(std::chrono::milliseconds roundTrip);

    // Connections accepted since the start: against an HTTPS server each is one TLS handshake.
    int connectionsAccepted() const { return _accepted.load(); }
    // Bytes passed on in either direction since the start.
    qint64 bytesRelayed() const { return _bytes.load(); }
    // The server's time since the start: from the last bytes of a request passed on to the first
    // bytes of the answer, summed over all requests (TLS on the server's side included).
    std::chrono::nanoseconds serverTime() const { return std::chrono::nanoseconds(_serverNs.load()); }
    // How much later than due the relay has written, summed over all chunks (a chunk written
    // early, within half a millisecond, counts less than nothing). A busy machine may keep the
    // relay's thread waiting; whoever times an exchange takes this off, as it is not the peers'.
    std::chrono::nanoseconds lateness() const { return std::chrono::nanoseconds(_lateNs.load()); }

private:
    QThread _thread;
    DelayRelay *_relay = nullptr;
    quint16 _targetPort;
    quint16 _port = 0;
    std::atomic<qint64> _halfTripNs{0};
    std::atomic<int> _accepted{0};
    std::atomic<qint64> _bytes{0};
    std::atomic<qint64> _serverNs{0};
    std::atomic<qint64> _lateNs{0};
};
