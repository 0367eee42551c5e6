#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QMap>
#include <QObject>
#include <QTimer>

class QTcpSocket;

// Stands in front of QAbstractHttpServer on one connection. The HTTP server buffers a request
// body whole before it hands the request on, so limits on size have to act earlier: the guard
// sees every byte first (its readyRead slot is connected before the server's), follows the
// request framing, and refuses a request whose head or body is too large while it is still
// arriving, before any of it is authenticated. It also closes connections that fall silent
// and sends the answers of one connection in the order of their requests. A client that sends
// slowly on purpose holds a connection no longer than a silent one: a head has to be complete
// within a deadline, and a body has to keep up a minimum rate.
class ConnectionGuard : public QObject
{
    Q_OBJECT
public:
    struct Limits
    {
        qint64 maxBodyBytes = 4 * 1024 * 1024;
        qint64 maxHeadBytes = 64 * 1024;
        int idleTimeoutMs = 30000;
        // How long a refused client may go on sending (what it sends is thrown away) before
        // the connection ends: long enough for it to stop and read the answer.
        int lingerMs = 1000;
        // From a head's first byte to its end.
        int headTimeoutMs = 10000;
        // A body that has been arriving longer than the grace ends the connection when it has
        // come slower than the rate on average.
        int bodyGraceMs = 10000;
        qint64 minBodyBytesPerSecond = 1024;
    };

    // Watches the socket from now on, before any other reader connects; a child of the socket.
    static ConnectionGuard *watch(QTcpSocket *socket, const Limits &limits);
    static ConnectionGuard *of(QTcpSocket *socket);

    // The HTTP server reads from the socket now too, right after the guard on each readyRead.
    // From here on the guard learns after each of those reads what was left unread.
    void followReader();

    // A place in the queue of answers, taken when a request is handed to a handler.
    quint64 expectAnswer();
    // Sends the answer as soon as all earlier ones are out. With close the connection ends
    // after it.
    void answer(quint64 ticket, const QByteArray &bytes, bool close);
    // The server stops: nothing more is read, and the connection ends once the answers to the
    // requests it has read are out (at once when there are none).
    void stop();

signals:
    // A request the guard answered itself; requestLine is as much of it as had come.
    void refused(const QByteArray &requestLine, int status);

private:
    ConnectionGuard(QTcpSocket *socket, const Limits &limits);

    enum class State { Head, Body, ChunkSize, ChunkData, ChunkEnd, Trailer, Refused };

    void onReadyRead();
    void scan(const char *data, qint64 size);
    // Reads the framing of what follows a complete head (or refuses the request).
    void startBody(const QByteArray &head);
    void refuse(int status);
    void drain();
    void flush();
    void touch();
    void onIdle();
    void checkBodyRate();
    void startBodyClock();
    void end();

    QTcpSocket *m_socket;
    Limits m_limits;
    QTimer m_idle;
    QTimer m_headDeadline;
    QTimer m_rateCheck;
    QElapsedTimer m_bodyClock;
    qint64 m_bodyArrived = 0; // bytes of the current body (with its chunk framing) so far
    bool m_stopping = false;
    bool m_following = false;
    // Bytes the guard has seen that the HTTP server has not read yet.
    qint64 m_unread = 0;

    State m_state = State::Head;
    QByteArray m_line;      // the head so far, or the current chunk-size or trailer line
    qsizetype m_lineStart = 0; // where the head's last, unfinished line starts
    qint64 m_remaining = 0; // body or chunk bytes still to come
    qint64 m_bodyBytes = 0; // body bytes of the current chunked request so far
    QByteArray m_requestLine; // of the request whose body is arriving

    quint64 m_nextTicket = 0;
    quint64 m_nextToSend = 0;
    QMap<quint64, QPair<QByteArray, bool>> m_ready;
    bool m_closing = false;
    int m_patience = 0;
    qint64 m_drained = 0;
};
