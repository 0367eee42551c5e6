#include "raw_print_connection.h"

#include "platform/brother_ql/signal_latch.h"

#include <QDeadlineTimer>
#include <QTcpSocket>
#include <qcoro/qcorotimer.h>

#include <cerrno>
#include <cstring>
#include <linux/sockios.h>
#include <sys/ioctl.h>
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

    // The rest happens below Qt: its socket reads a reset from the printer like an orderly close,
    // and only the difference tells a finished job from one cut off. A second descriptor keeps the
    // connection open once Qt lets go of its own.
    Descriptor own{::dup(int(socket.socketDescriptor()))};
    const int dupError = errno;
    socket.abort();
    if (own.fd < 0)
        co_return Result{false, QStringLiteral("cannot finish the job: %1").arg(errnoText(dupError))};
    if (::shutdown(own.fd, SHUT_WR) != 0)
        co_return Result{false, QStringLiteral("%1:%2 closed the connection during the job (%3)").arg(host).arg(port).arg(errnoText(errno))};

    // Done when the printer has acknowledged every byte and our end of the job, and has closed its
    // side without a reset.
    bool peerClosed = false;
    for (;;) {
        char scratch[512];
        const ssize_t got = ::recv(own.fd, scratch, sizeof scratch, MSG_DONTWAIT);
        if (got == 0) {
            peerClosed = true;
        } else if (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
            co_return Result{false, QStringLiteral("%1:%2 broke off the job (%3)").arg(host).arg(port).arg(errnoText(errno))};
        }
        if (peerClosed) {
            int unacknowledged = 0;
            int pending = 0;
            socklen_t length = sizeof pending;
            if (::ioctl(own.fd, SIOCOUTQ, &unacknowledged) != 0)
                co_return Result{false, QStringLiteral("cannot check the job's delivery: %1").arg(errnoText(errno))};
            if (::getsockopt(own.fd, SOL_SOCKET, SO_ERROR, &pending, &length) == 0 && pending != 0)
                co_return Result{false, QStringLiteral("%1:%2 broke off the job (%3)").arg(host).arg(port).arg(errnoText(pending))};
            if (unacknowledged == 0)
                co_return Result{true, {}};
        }
        // The printers send nothing here; whatever comes is read and dropped, a little at a time.
        if (deadline.hasExpired())
            co_return Result{false, QStringLiteral("%1:%2 did not finish the job within %3 ms").arg(host).arg(port).arg(writeTimeout.count())};
        co_await QCoro::sleepFor(5ms);
    }
}
