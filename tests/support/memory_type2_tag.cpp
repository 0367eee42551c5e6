/*
 * Builds in-memory Type 2 chips in factory state and plays the reader's side of each command APDU
 * against their page array. The factory functions lay out the UID pages, the capability container
 * and an empty NDEF TLV. For chips that have them, they also lay out the configuration pages and
 * record where those pages sit in userPages, dynamicLockPage and cfg0Page. answer() dispatches on
 * the instruction byte and consults isReadable and isWritable, which read AUTH0, PROT and the
 * static lock bytes straight out of memory. Changes made with setPage or protectFrom therefore
 * take effect on the next command. The halted flag, set by a refused read or a failed transparent
 * exchange, persists until reselect().
 */
#include "memory_type2_tag.h"

#include "platform/nfc/type2_tag.h"

namespace {
// Packs a status word high byte first: 0x9000 gives the bytes 0x90, 0x00.
QByteArray status(quint16 sw)
{
    QByteArray bytes;
    bytes.append(char(sw >> 8));
    bytes.append(char(sw & 0xFF));
    return bytes;
}

const QByteArray ok = status(0x9000);

// Pages 0 to 2 from a 7-byte UID: UID0-2 with check byte, UID3-6, check byte, internal, lock bytes.
QByteArray headPages(const QByteArray &uid)
{
    const auto b = [&uid](int i) { return quint8(uid.at(i)); };
    QByteArray head;
    head.append(uid.left(3));
    // The first check byte folds a fixed 0x88 in with UID0-2; the second covers UID3-6 alone.
    head.append(char(0x88 ^ b(0) ^ b(1) ^ b(2)));
    head.append(uid.mid(3, 4));
    head.append(char(b(3) ^ b(4) ^ b(5) ^ b(6)));
    head.append(char(0x48));
    head.append(2, '\0');
    return head;
}

// Lays out a factory NTAG with the configuration block right after the user pages. For the NTAG213
// call, userPages is 40 and pages is 45, so page 40 holds the dynamic lock bytes, 41 CFG0, 42
// CFG1, 43 PWD and 44 PACK, the last page.
MemoryType2Tag ntag(const QString &name, quint8 storageSize, quint8 ccSize, int userPages, int pages, const QByteArray &uid)
{
    MemoryType2Tag tag;
    tag.name = name;
    tag.atr = MemoryType2Tag::storageCardAtr(0x0003);
    tag.uid = uid;
    tag.version = QByteArray::fromHex("0004040201000003");
    // Only the storage-size byte is patched into the shared GET_VERSION template, so it is the one
    // byte that differs between the three NTAGs.
    tag.version[6] = char(storageSize);
    tag.memory = QByteArray(pages * 4, '\0');
    // Pages 0 to 2 get the UID layout; everything else stays zero until set below.
    tag.memory.replace(0, 12, headPages(uid));
    // Page 3 is the capability container. Its third byte is the data area size in units of 8
    // bytes, which dataArea() reads back.
    tag.setPage(3, QByteArray::fromHex("E110") + QByteArray(1, char(ccSize)) + QByteArray(1, '\0'));
    tag.setPage(4, QByteArray::fromHex("0300FE00"));
    tag.userPages = userPages;
    tag.dynamicLockPage = userPages;
    tag.cfg0Page = userPages + 1;
    // Dynamic lock bytes clear; CFG0 with AUTH0 0xFF (no password anywhere); CFG1; PWD; PACK.
    tag.setPage(userPages, QByteArray::fromHex("000000BD"));
    tag.setPage(userPages + 1, QByteArray::fromHex("040000FF"));
    tag.setPage(userPages + 2, QByteArray::fromHex("00050000"));
    tag.setPage(userPages + 3, QByteArray::fromHex("FFFFFFFF"));
    tag.setPage(userPages + 4, QByteArray::fromHex("00000000"));
    return tag;
}
} // namespace

QByteArray MemoryType2Tag::storageCardAtr(quint16 cardName)
{
    QByteArray atr = QByteArray::fromHex("3B8F8001804F0CA0000003060300000000000000");
    // Bytes 13 and 14 of the template carry the card name, high byte first.
    atr[13] = char(cardName >> 8);
    atr[14] = char(cardName & 0xFF);
    // TCK: every byte from T0 on XORs to zero with it.
    quint8 check = 0;
    for (int i = 1; i < atr.size(); ++i)
        check ^= quint8(atr.at(i));
    atr.append(char(check));
    return atr;
}

MemoryType2Tag MemoryType2Tag::ntag213()
{
    return ntag(QStringLiteral("NTAG213"), 0x0F, 0x12, 0x28, 45, QByteArray::fromHex("04A1B2C3D4E5F6"));
}

MemoryType2Tag MemoryType2Tag::ntag215()
{
    return ntag(QStringLiteral("NTAG215"), 0x11, 0x3E, 0x82, 135, QByteArray::fromHex("04B2C3D4E5F607"));
}

MemoryType2Tag MemoryType2Tag::ntag216()
{
    return ntag(QStringLiteral("NTAG216"), 0x13, 0x6D, 0xE2, 231, QByteArray::fromHex("04C3D4E5F60718"));
}

MemoryType2Tag MemoryType2Tag::ultralight()
{
    MemoryType2Tag tag;
    tag.name = QStringLiteral("MIFARE Ultralight");
    tag.atr = storageCardAtr(0x0003);
    tag.uid = QByteArray::fromHex("04D4E5F6071829");
    // Sixteen pages and no configuration block: cfg0Page and dynamicLockPage stay -1, so auth0()
    // reports 0x100 and no page is password-protected. version stays empty, so the transparent
    // exchange halts the chip.
    tag.memory = QByteArray(16 * 4, '\0');
    tag.memory.replace(0, 12, headPages(tag.uid));
    tag.setPage(3, QByteArray::fromHex("E1100600"));
    tag.setPage(4, QByteArray::fromHex("0300FE00"));
    tag.userPages = 16;
    return tag;
}

MemoryType2Tag MemoryType2Tag::ultralightEv1(int dataAreaBytes)
{
    const bool small = dataAreaBytes == 48;
    MemoryType2Tag tag;
    tag.name = small ? QStringLiteral("MIFARE Ultralight EV1 (48 bytes)") : QStringLiteral("MIFARE Ultralight EV1 (128 bytes)");
    tag.atr = storageCardAtr(0x0003);
    tag.uid = small ? QByteArray::fromHex("04E5F607182930") : QByteArray::fromHex("04F60718293041");
    tag.version = QByteArray::fromHex(small ? "0004030101000B03" : "0004030101000E03");
    // With 48 bytes: userPages 16, cfg0Page 16, 20 pages in all. With 128 bytes: userPages 36,
    // dynamic lock page 36, cfg0Page 37, 41 pages.
    tag.userPages = 4 + dataAreaBytes / 4;
    // MF0UL11: CFG0, CFG1, PWD, PACK right after the user memory; MF0UL21: dynamic lock bytes first.
    tag.dynamicLockPage = small ? -1 : tag.userPages;
    tag.cfg0Page = small ? tag.userPages : tag.userPages + 1;
    tag.memory = QByteArray((tag.cfg0Page + 4) * 4, '\0');
    tag.memory.replace(0, 12, headPages(tag.uid));
    // The CC size byte is the data area over 8: 6 for 48 bytes, 16 for 128.
    tag.setPage(3, QByteArray::fromHex("E110") + QByteArray(1, char(dataAreaBytes / 8)) + QByteArray(1, '\0'));
    tag.setPage(4, QByteArray::fromHex("0300FE00"));
    // AUTH0 0xFF leaves every page free of password checks; PACK at cfg0Page + 3 stays zero.
    tag.setPage(tag.cfg0Page, QByteArray::fromHex("000000FF"));
    tag.setPage(tag.cfg0Page + 1, QByteArray::fromHex("00050000"));
    tag.setPage(tag.cfg0Page + 2, QByteArray::fromHex("FFFFFFFF"));
    return tag;
}

void MemoryType2Tag::protectFrom(int page, bool reads)
{
    QByteArray cfg0 = this->page(cfg0Page);
    cfg0[3] = char(page);
    setPage(cfg0Page, cfg0);
    // PROT, the top bit of CFG1's ACCESS byte: reads need the password as well.
    QByteArray cfg1 = this->page(cfg0Page + 1);
    // Only the top bit of the ACCESS byte changes; its other bits are kept.
    cfg1[0] = char(reads ? quint8(cfg1.at(0)) | 0x80 : quint8(cfg1.at(0)) & 0x7F);
    setPage(cfg0Page + 1, cfg1);
}

int MemoryType2Tag::auth0() const
{
    // 0x100 exceeds any AUTH0 byte, so a chip without CFG0 protects no page.
    return cfg0Page >= 0 ? quint8(memory.at(cfg0Page * 4 + 3)) : 0x100;
}

bool MemoryType2Tag::isReadable(int index) const
{
    // PROT is the top bit of the first byte of the page after CFG0. Without CFG0, every page is
    // readable.
    const bool prot = cfg0Page >= 0 && (quint8(memory.at((cfg0Page + 1) * 4)) & 0x80);
    return !prot || index < auth0();
}

MemoryType2Tag MemoryType2Tag::mifareClassic1k()
{
    MemoryType2Tag tag;
    tag.name = QStringLiteral("MIFARE Classic 1K");
    tag.atr = storageCardAtr(0x0001);
    tag.uid = QByteArray::fromHex("A1B2C3D4");
    return tag;
}

bool MemoryType2Tag::isWritable(int index) const
{
    // Pages 0 and 1 hold the UID and never take a write, nor does any index past the end.
    if (index < 2 || index >= pageCount())
        return false;
    // The configuration pages after the user memory refuse writes; only the dynamic lock page is
    // let through.
    if (index >= userPages && index != dynamicLockPage)
        return false;
    const quint8 lock0 = quint8(memory.at(10));
    const quint8 lock1 = quint8(memory.at(11));
    if (index == 3 && (lock0 & 0x08))
        return false;
    // The upper four bits of lock byte 0 cover pages 4 to 7; page 6, for instance, is locked by
    // 0x10 << 2 = 0x40. Lock byte 1 covers pages 8 to 15, one bit each.
    if (index >= 4 && index <= 7 && (lock0 & (0x10 << (index - 4))))
        return false;
    if (index >= 8 && index <= 15 && (lock1 & (1 << (index - 8))))
        return false;
    // Without the password nothing from AUTH0 on takes a write.
    return index < 4 || index < auth0();
}

QByteArray MemoryType2Tag::answer(const QByteArray &apdu)
{
    // Reads past the end of the APDU yield zero, so short or truncated commands fall into the
    // error paths instead of reading out of range.
    const auto at = [&apdu](int i) { return i < apdu.size() ? quint8(apdu.at(i)) : quint8(0); };
    if (apdu.size() < 5 || at(0) != 0xFF)
        return status(0x6E00);
    if (memory.isEmpty()) {
        // A card with no Type 2 memory (MIFARE Classic): the reader knows its UID, nothing more.
        if (at(1) == 0xCA)
            return uid + ok;
        return status(0x6300);
    }
    switch (at(1)) {
    case 0xCA: // GET DATA
        return at(2) == 0x00 ? uid + ok : status(0x6A81);
    case 0x00: { // the reader's transparent exchange
        if (!readerExchange)
            return status(0x6A81);
        // The payload length comes from the fifth byte. D4 42 60 is the only frame accepted, and
        // it is answered with version.
        const QByteArray payload = apdu.mid(5, at(4));
        if (payload != QByteArray::fromHex("D44260"))
            return status(0x6A81);
        if (halted || version.isEmpty()) {
            // The chip did not answer; a chip that got a command it does not know halts.
            halted = true;
            return QByteArray::fromHex("D54301") + ok;
        }
        return QByteArray::fromHex("D54300") + version + ok;
    }
    case 0xB0: { // READ BINARY
        // The page number is the big-endian P1 P2 pair; only a 16-byte read (Le 0x10) is served.
        const int first = at(2) << 8 | at(3);
        if (halted || first >= pageCount() || at(4) != 0x10)
            return status(0x6300);
        QByteArray data;
        for (int i = 0; i < 4; ++i) {
            // Reads wrap around: on a 45-page NTAG213, a read from page 44 returns pages 44, 0, 1
            // and 2.
            const int index = (first + i) % pageCount();
            // If any of the four pages is unreadable, no data is returned and the chip halts, even
            // when earlier pages were readable.
            if (!isReadable(index)) {
                // The chip answers NAK and falls back to idle until it is selected again.
                halted = true;
                return status(0x6300);
            }
            data.append(page(index));
        }
        return data + ok;
    }
    case 0xD6: { // UPDATE BINARY
        const int index = at(2) << 8 | at(3);
        // A write must carry exactly four data bytes (nine APDU bytes in all) for one writable
        // page.
        if (halted || at(4) != 0x04 || apdu.size() != 9 || !isWritable(index))
            return status(0x6300);
        QByteArray bytes = apdu.mid(5, 4);
        // The dropped page answers success after passing every check, yet memory keeps its old
        // bytes.
        if (index == droppedPage)
            return ok;
        if (index == 2) {
            // Only the lock bytes are written, and only set bits count.
            QByteArray now = page(2);
            now[2] = char(quint8(now.at(2)) | quint8(bytes.at(2)));
            now[3] = char(quint8(now.at(3)) | quint8(bytes.at(3)));
            bytes = now;
        } else if (index == 3) {
            // Each byte of the capability container can only gain bits, so a write can never lower
            // the announced size.
            QByteArray now = page(3);
            for (int i = 0; i < 4; ++i)
                now[i] = char(quint8(now.at(i)) | quint8(bytes.at(i)));
            bytes = now;
        }
        setPage(index, bytes);
        return ok;
    }
    default:
        return status(0x6D00);
    }
}

QByteArray MemoryType2Tag::dataArea() const
{
    // Byte 14 is the CC size byte. For an NTAG213 (0x12 = 18), the area is 144 bytes starting at
    // offset 16, page 4.
    return memory.mid(16, quint8(memory.at(14)) * 8);
}

std::optional<QByteArray> MemoryType2Tag::ndefMessage() const
{
    return Type2Tag::ndefMessageIn(dataArea());
}
