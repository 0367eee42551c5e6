/*
 * Emulates a card for the vpcd reader. insert connects to the loopback port, retrying every 50 ms
 * until the deadline, then a thread runs serve, which reads length-prefixed frames and answers
 * them from the tag. The mutex guards the tag and the command count, which serve changes while the
 * test thread reads them. remove stops and joins that thread; the destructor calls it.
 */
#include "vpcd_card.h"

#include <QDeadlineTimer>
#include <QThread>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// Loops because recv may return fewer bytes than asked; a closed peer (0) or an error ends the
// read with false.
bool readFully(int socket, char *data, size_t size)
{
    while (size > 0) {
        const ssize_t got = ::recv(socket, data, size, 0);
        if (got <= 0)
            return false;
        data += got;
        size -= size_t(got);
    }
    return true;
}

bool sendFrame(int socket, const QByteArray &payload)
{
    QByteArray frame;
    // Big-endian two-byte length, e.g. a 258-byte payload is prefixed 0x01 0x02.
    frame.append(char(payload.size() >> 8));
    frame.append(char(payload.size() & 0xFF));
    frame.append(payload);
    return ::send(socket, frame.constData(), size_t(frame.size()), MSG_NOSIGNAL) == frame.size();
}
} // namespace

VpcdCard::VpcdCard(MemoryType2Tag tag)
    : _tag(std::move(tag))
{
}

VpcdCard::~VpcdCard()
{
    remove();
}

bool VpcdCard::insert(quint16 port, int timeoutMs)
{
    // A second insert first drops the earlier connection and thread.
    remove();
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(socket, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0) {
            _socket = socket;
            _thread = std::thread(&VpcdCard::serve, this, socket);
            return true;
        }
        ::close(socket);
        // The driver listens once pcscd has loaded it.
        if (deadline.hasExpired())
            return false;
        QThread::msleep(50);
    }
}

void VpcdCard::remove()
{
    if (_socket < 0)
        return;
    ::shutdown(_socket, SHUT_RDWR);
    if (_thread.joinable())
        _thread.join();
    ::close(_socket);
    _socket = -1;
}

MemoryType2Tag VpcdCard::snapshot() const
{
    std::lock_guard lock(_mutex);
    return _tag;
}

int VpcdCard::commandCount() const
{
    std::lock_guard lock(_mutex);
    return _commands;
}

void VpcdCard::serve(int socket)
{
    for (;;) {
        char head[2];
        if (!readFully(socket, head, 2))
            return;
        // E.g. a head of 0x00 0x05 gives a five-byte payload.
        const int length = quint8(head[0]) << 8 | quint8(head[1]);
        QByteArray payload(length, '\0');
        if (length > 0 && !readFully(socket, payload.data(), size_t(length)))
            return;
        QByteArray answer;
        {
            std::lock_guard lock(_mutex);
            if (length == 1) {
                switch (quint8(payload.at(0))) {
                case 0x00: // power off
                case 0x01: // power on
                case 0x02: // reset: the chip is selected anew
                    _tag.reselect();
                    // continue skips sendFrame: power and reset messages get no reply.
                    continue;
                case 0x04:
                    answer = _tag.atr;
                    break;
                default:
                    continue;
                }
            } else {
                // Only command APDUs are counted, never control frames.
                ++_commands;
                answer = _tag.answer(payload);
            }
        }
        if (!sendFrame(socket, answer))
            return;
    }
}
