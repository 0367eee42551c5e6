#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// An NFC Forum Type 2 tag in memory, behind the storage-card commands of a PC/SC reader as the
// ACR122U family answers them: GET DATA (UID), READ BINARY (four pages, rolling over at the end
// of memory), UPDATE BINARY (one page), and GET_VERSION through the transparent exchange. It keeps
// the chips' rules that a writer can trip over: the capability container and the lock bytes are
// one-time programmable (a write ORs its bits in), locked and password-protected pages refuse
// writes, and a chip that gets a command it does not know stops answering until it is selected
// again. Used by the card logic's unit tests and by the emulated card on the vpcd reader.
class MemoryType2Tag
{
public:
    // Fresh chips as they leave the factory: capability container set, an empty NDEF message.
    static MemoryType2Tag ntag213();
    static MemoryType2Tag ntag215();
    static MemoryType2Tag ntag216();
    // The original MIFARE Ultralight: 16 pages, no GET_VERSION.
    static MemoryType2Tag ultralight();
    // MIFARE Ultralight EV1 with 48 (MF0UL11) or 128 (MF0UL21) bytes of user memory.
    static MemoryType2Tag ultralightEv1(int dataAreaBytes);
    // A MIFARE Classic 1K as a reader reports it: its ATR; it answers no Type 2 command.
    static MemoryType2Tag mifareClassic1k();

    // A reader's ATR for a contactless storage card with this card name (0x0003: Ultralight family).
    static QByteArray storageCardAtr(quint16 cardName);

    QString name;
    QByteArray atr;
    QByteArray uid;
    // The chip's GET_VERSION answer; empty when it does not know the command.
    QByteArray version;
    // Whether the reader passes commands through to the chip (D4 42 of the ACR122U's controller).
    bool readerExchange = true;
    // All pages of the chip, four bytes each.
    QByteArray memory;
    // The page of the dynamic lock bytes and of CFG0, whose last byte is AUTH0: from that page on
    // writes (and with PROT set in CFG1, reads) need a password (-1: the chip has none). Writes to
    // pages from userPages on are refused, the dynamic lock bytes excepted.
    int dynamicLockPage = -1;
    int cfg0Page = -1;
    int userPages = 0;
    // A page whose writes the chip confirms but does not keep (a weak field); -1: none.
    int droppedPage = -1;
    // Whether the chip stopped answering after a command it does not know.
    bool halted = false;

    // The response bytes and status word to one command APDU.
    QByteArray answer(const QByteArray &apdu);
    // The reader activates the chip anew.
    void reselect() { halted = false; }

    // Sets AUTH0 to this page; with reads, PROT as well.
    void protectFrom(int page, bool reads = false);

    QByteArray page(int index) const { return memory.mid(index * 4, 4); }
    void setPage(int index, const QByteArray &bytes) { memory.replace(index * 4, 4, bytes); }
    int pageCount() const { return int(memory.size() / 4); }
    // The NDEF data area as the capability container announces it (from page 4 on).
    QByteArray dataArea() const;
    // The NDEF message the card holds; none when it holds no NDEF TLV.
    std::optional<QByteArray> ndefMessage() const;

private:
    bool isWritable(int page) const;
    bool isReadable(int page) const;
    int auth0() const;
};
