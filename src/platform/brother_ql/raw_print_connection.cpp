#include "raw_print_connection.h"

#include "platform/brother_ql/signal_latch.h"

#include <QDeadlineTimer>
#include <QTcpSocket>
#include <qcoro/qcorotimer.h>

#include <cerrno>
#include <cstring>
#include <linux/tcp.h>
#include <netinet/in.h>
#include <algorithm>
#include <cstddef>
#include <optional>
#include <sys/socket.h>
#include <unistd.h>

namespace {
using namespace std::chrono_literals;

std::chrono::milliseconds remainingOf(const QDeadlineTimer &deadline)
{
    return std::chrono::milliseconds(std::max<qint64>(1, deadline.remainingTime()));
}

// Latches on every event of the socket that can end a wait.
void watch(QTcpSocket &socket, SignalLatch &latch)
{
    QObject::connect(&socket, &QAbstractSocket::connected, &latch, &SignalLatch::fire);
    QObject::connect(&socket, &QAbstractSocket::disconnected, &latch, &SignalLatch::fire);
    QObject::connect(&socket, &QAbstractSocket::errorOccurred, &latch, &SignalLatch::fire);
    QObject::connect(&socket, &QAbstractSocket::stateChanged, &latch, &SignalLatch::fire);
    QObject::connect(&socket, &QIODevice::bytesWritten, &latch, &SignalLatch::fire);
}

QCoro::Task<RawPrintConnection::Result> connectTo(QTcpSocket &socket, SignalLatch &latch, const QString &host, quint16 port,
                                                  std::chrono::milliseconds timeout)
{
    const QDeadlineTimer deadline(timeout);
    socket.connectToHost(host, port);
    while (socket.state() != QAbstractSocket::ConnectedState) {
        if (socket.state() == QAbstractSocket::UnconnectedState)
            co_return RawPrintConnection::Result{false, QStringLiteral("cannot connect to %1:%2: %3").arg(host).arg(port).arg(socket.errorString())};
        if (deadline.hasExpired()) {
            socket.abort();
            co_return RawPrintConnection::Result{false, QStringLiteral("no connection to %1:%2 within %3 ms").arg(host).arg(port).arg(timeout.count())};
        }
        co_await latch.wait(remainingOf(deadline));
    }
    co_return RawPrintConnection::Result{true, {}};
}

QString errnoText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// What became of the job's bytes on this connection: how many the other side acknowledged (its
// count includes our end of the job once that is acknowledged), and how many went out at least
// once. nullopt when the system cannot say.
struct Delivery
{
    quint64 acknowledged = 0;
    quint64 sent = 0; // 0 where the system does not count it
};

std::optional<Delivery> deliveryOf(int fd)
{
    tcp_info info{};
    socklen_t length = sizeof info;
    if (::getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &length) != 0)
        return std::nullopt;
    Delivery delivery{quint64(info.tcpi_bytes_acked), 0};
    if (length >= offsetof(tcp_info, tcpi_bytes_retrans) + sizeof info.tcpi_bytes_retrans)
        delivery.sent = info.tcpi_bytes_sent - std::min(info.tcpi_bytes_sent, info.tcpi_bytes_retrans);
    return delivery;
}

// Closes the descriptor however the wait ends.
struct Descriptor
{
    int fd = -1;
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};
} // namespace

QCoro::Task<RawPrintConnection::Result> RawPrintConnection::probe(QString host, quint16 port, std::chrono::milliseconds connectTimeout)
{
    QTcpSocket socket;
    SignalLatch latch;
    watch(socket, latch);
    Result result = co_await connectTo(socket, latch, host, port, connectTimeout);
    socket.abort();
    co_return result;
}

QCoro::Task<RawPrintConnection::Result> RawPrintConnection::send(QString host, quint16 port, QByteArray bytes,
                                                                 std::chrono::milliseconds connectTimeout,
                                                                 std::chrono::milliseconds writeTimeout)
{
    QTcpSocket socket;
    SignalLatch latch;
    watch(socket, latch);
    Result connected = co_await connectTo(socket, latch, host, port, connectTimeout);
    if (!connected.ok)
        co_return connected;

    const QDeadlineTimer deadline(writeTimeout);
    const qint64 total = bytes.size();
    if (socket.write(bytes) != total) {
        Result failed{false, QStringLiteral("cannot send to %1:%2: %3").arg(host).arg(port).arg(socket.errorString())};
        socket.abort();
        co_return failed;
    }
    // Until Qt has handed every byte to the system, any disconnection means the printer did not
    // take the whole job.
    while (socket.bytesToWrite() > 0) {
        if (socket.state() != QAbstractSocket::ConnectedState) {
            Result failed{false, QStringLiteral("%1:%2 closed the connection with %3 of %4 bytes unsent (%5)")
                                     .arg(host)
                                     .arg(port)
                                     .arg(socket.bytesToWrite())
                                     .arg(total)
                                     .arg(socket.errorString())};
            socket.abort();
            co_return failed;
        }
        if (deadline.hasExpired()) {
            socket.abort();
            co_return Result{false, QStringLiteral("%1:%2 did not take the job within %3 ms").arg(host).arg(port).arg(writeTimeout.count())};
        }
        co_await latch.wait(remainingOf(deadline));
    }
    if (socket.state() != QAbstractSocket::ConnectedState) {
        Result failed{false, QStringLiteral("%1:%2 closed the connection during the job (%3)").arg(host).arg(port).arg(socket.errorString())};
        socket.abort();
        co_return failed;
    }

    // The rest happens below Qt, on a second descriptor that keeps the connection once Qt lets
    // go of its own: Qt reads a reset like an orderly close, and knows nothing of what the printer
    // acknowledged.
    Descriptor own{::dup(int(socket.socketDescriptor()))};
    const int dupError = errno;
    socket.abort();
    if (own.fd < 0)
        co_return Result{false, QStringLiteral("cannot finish the job: %1").arg(errnoText(dupError))};
    // The end of the job; a printer that is already gone shows it in the checks below.
    ::shutdown(own.fd, SHUT_WR);

    // Delivered once the printer's system has acknowledged every byte. What the printer does with
    // the connection then (keeps it open, closes it, resets it) says nothing more about the label.
    // A printer that resets the connection as soon as the job is in may do so before its last
    // acknowledgement reaches us: once every byte went out, that job is delivered too. A connection
    // that ends before that is a job cut off.
    for (;;) {
        const auto delivery = deliveryOf(own.fd);
        if (!delivery)
            co_return Result{false, QStringLiteral("cannot check the job's delivery: %1").arg(errnoText(errno))};
        if (delivery->acknowledged >= quint64(total))
            co_return Result{true, {}};
        // The printers send nothing here; whatever comes is read and dropped, a little at a time.
        char scratch[512];
        const ssize_t got = ::recv(own.fd, scratch, sizeof scratch, MSG_DONTWAIT);
        const int recvError = errno;
        int pending = 0;
        socklen_t length = sizeof pending;
        int broken = 0;
        if (::getsockopt(own.fd, SOL_SOCKET, SO_ERROR, &pending, &length) == 0 && pending != 0)
            broken = pending;
        else if (got < 0 && recvError != EAGAIN && recvError != EWOULDBLOCK && recvError != EINTR)
            broken = recvError;
        if (broken != 0) {
            const auto last = deliveryOf(own.fd);
            if (last && last->sent >= quint64(total))
                co_return Result{true, {}};
            co_return Result{false, QStringLiteral("%1:%2 broke off the job with %3 of %4 bytes taken (%5)")
                                        .arg(host).arg(port).arg(delivery->acknowledged).arg(total).arg(errnoText(broken))};
        }
        if (deadline.hasExpired())
            co_return Result{false, QStringLiteral("%1:%2 took %3 of %4 bytes within %5 ms")
                                        .arg(host).arg(port).arg(delivery->acknowledged).arg(total).arg(writeTimeout.count())};
        co_await QCoro::sleepFor(5ms);
    }
}
