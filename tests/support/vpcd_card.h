#pragma once

#include "memory_type2_tag.h"

#include <atomic>
#include <mutex>
#include <thread>

// An emulated card on the virtual reader of pcscd's vpcd driver (Debian's vsmartcard-vpcd): it
// connects to the driver's port on the loopback address, which puts the card on the reader, and
// answers the driver from a card in memory. The driver's frames carry a two-byte big-endian
// length; a one-byte frame is a control message (0x00 power off, 0x01 power on, 0x02 reset,
// 0x04 send the ATR), anything longer a command APDU answered with response and status word.
// The card is served on a thread of its own; the card in memory is read through snapshot().
class VpcdCard
{
public:
    // The driver's ports: one per virtual reader ("Virtual PCD 00 00", "Virtual PCD 00 01").
    static constexpr quint16 firstReaderPort = 35963;

    explicit VpcdCard(MemoryType2Tag tag);
    ~VpcdCard();

    // Puts the card on the reader behind the port; false when the driver did not take the
    // connection within the time given.
    bool insert(quint16 port = firstReaderPort, int timeoutMs = 10000);
    // Takes the card off the reader.
    void remove();
    bool isInserted() const { return _socket >= 0; }

    MemoryType2Tag snapshot() const;
    int commandCount() const;

private:
    void serve(int socket);

    mutable std::mutex _mutex;
    MemoryType2Tag _tag;
    int _commands = 0;
    int _socket = -1;
    std::thread _thread;
};
