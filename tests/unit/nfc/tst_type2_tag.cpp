/*
 * Drives Type2Tag against an in-memory NFC Forum Type 2 card through a channel that can fake a
 * card being pulled away or a refused write. The tests check what inspecting finds, which bytes a
 * write lays down and in what order, and what a failed write leaves on the card. Each test builds
 * a MemoryType2Tag and wraps it in a MemoryCardChannel that holds it by reference. It calls
 * inspect() before writeNdef() and then compares the card's memory directly. Pages are four bytes,
 * so page n starts at byte 4n and the data area starts at page 4, byte 16.
 */
#include "base/exceptions.h"
#include "base/ndef.h"
#include "memory_type2_tag.h"
#include "platform/nfc/type2_tag.h"

#include <QTest>

// Registering the card and problem types lets them travel through QTest data columns.
Q_DECLARE_METATYPE(MemoryType2Tag)
Q_DECLARE_METATYPE(NfcCardProblem)

namespace {
// A reader with a card in memory on it, and the faults of a real one: the card taken away after
// some page writes (every command from then on fails), or one write answered with an error status
// and not carried out. Both are set after the card was inspected; writes are counted from then.
class MemoryCardChannel : public CardChannel
{
public:
    // The channel keeps a reference, so the card must outlive it, and every write lands in the
    // caller's card object.
    explicit MemoryCardChannel(MemoryType2Tag &tag)
        : _tag(tag)
    {
    }

    // Number of writes after which the card counts as gone; -1 leaves it in place. With 0, the
    // very next command of any kind throws.
    int goneAfterWrites = -1;
    // Zero-based index of the one write to answer with failStatus, counted since construction or
    // the last resetCounts(); -1 fails none. The counter keeps growing, so only that single write
    // fails.
    int failingWrite = -1;
    quint16 failStatus = 0x6300;

    // Every page write the card carried out: page and bytes, in order.
    QList<QPair<int, QByteArray>> written;
    // Every write command sent, carried out or not.
    int writeCommands = 0;
    // Counts reactivate() calls that got through; inspecting a chip that halts on GET_VERSION
    // shows up here.
    int reactivations = 0;

    // Page numbers of the carried-out writes in order, for comparing with an expected write
    // sequence.
    QList<int> writtenPages() const
    {
        QList<int> pages;
        for (const auto &write : written)
            pages.append(write.first);
        return pages;
    }

    // Type2Tag judges the card kind from this ATR, so withAtr() lets a card pose as a contact card
    // or another storage card.
    QByteArray atr() const override { return _tag.atr; }

    // Answers one APDU as the card would, unless a fault is due. A write is recognised by
    // instruction byte 0xD6 in a command longer than the four-byte header. Its page is the byte at
    // index 3, and its data is the four bytes from index 5, after the length byte.
    CardResponse transmit(const QByteArray &apdu) override
    {
        // Once the count reaches goneAfterWrites, every command throws, reads included. This is
        // how a removal during reading back is modelled.
        if (goneAfterWrites >= 0 && _writesSinceFault >= goneAfterWrites)
            throw NfcException(QStringLiteral("card removed"));
        const bool isWrite = apdu.size() > 4 && quint8(apdu.at(1)) == 0xD6;
        if (isWrite) {
            ++writeCommands;
            // The index is compared before the increment, so failingWrite 0 hits the first write.
            // The refused write returns before reaching the card, so memory stays as it was.
            if (_writesSinceFault++ == failingWrite)
                return {{}, failStatus};
        }
        const QByteArray answer = _tag.answer(apdu);
        // The card's answer ends with two status bytes, high byte first; they are split off from
        // the data here.
        const quint16 status = quint16(quint8(answer.at(answer.size() - 2)) << 8 | quint8(answer.at(answer.size() - 1)));
        // Only writes the card accepted go into written. A refused write therefore counts in
        // writeCommands but never appears in writtenPages().
        if (isWrite && status == 0x9000)
            written.append({quint8(apdu.at(3)), apdu.mid(5, 4)});
        return {answer.left(answer.size() - 2), status};
    }

    // Fails the same way as transmit once the card is gone; otherwise it counts the reactivation
    // and has the card selected afresh.
    void reactivate() override
    {
        if (goneAfterWrites >= 0 && _writesSinceFault >= goneAfterWrites)
            throw NfcException(QStringLiteral("card removed"));
        ++reactivations;
        _tag.reselect();
    }

    // Starts counting writes for the faults from here.
    void resetCounts()
    {
        // Zeroing the counter moves both fault points to after this call, so earlier writes
        // neither use them up nor show in written.
        _writesSinceFault = 0;
        written.clear();
        writeCommands = 0;
    }

private:
    MemoryType2Tag &_tag;
    int _writesSinceFault = 0;
};

// Takes the card by value and returns the changed copy, so one base card can seed several rows
// unchanged; every call here passes one four-byte page.
MemoryType2Tag withPage(MemoryType2Tag tag, int page, const char *hex)
{
    tag.setPage(page, QByteArray::fromHex(hex));
    return tag;
}

// Inspecting such a card reports only the Ultralight family and takes one reactivation, as the
// inspectsCards rows expect.
MemoryType2Tag withoutReaderExchange(MemoryType2Tag tag)
{
    tag.readerExchange = false;
    return tag;
}

MemoryType2Tag withAtr(MemoryType2Tag tag, const QByteArray &atr)
{
    tag.atr = atr;
    return tag;
}

// With reads true, the protected pages refuse reads as well as writes, which the 'cannot be read'
// rows rely on.
MemoryType2Tag protectedFrom(MemoryType2Tag tag, int page, bool reads = false)
{
    tag.protectFrom(page, reads);
    return tag;
}

// A chip that does not answer GET_VERSION: the station knows neither its model nor where its
// configuration is, though the chip keeps its protection all the same.
MemoryType2Tag withoutVersion(MemoryType2Tag tag)
{
    tag.version.clear();
    return tag;
}

// How a write that must fail failed; none when it went through.
struct WriteFailure
{
    QString message;
    NfcCardProblem problem = NfcCardProblem::None;
};

// Only NfcCardError is caught, so any other exception still fails the test rather than counting as
// a failed write.
std::optional<WriteFailure> failedWrite(Type2Tag &tag, const QByteArray &message)
{
    try {
        tag.writeNdef(message);
    } catch (const NfcCardError &e) {
        return WriteFailure{e.message(), e.problem()};
    }
    return std::nullopt;
}

// The message a guest's card held before it came to the station again.
QByteArray oldMessage()
{
    return ndefTextMessage(QStringLiteral("quorvel;OLD-1;0;0"));
}

// Writes the old message through a throwaway channel and tag. Protection set on the result
// afterwards can then be shown to leave that message in place.
MemoryType2Tag withOldMessage(MemoryType2Tag tag)
{
    MemoryCardChannel channel(tag);
    Type2Tag writer(channel);
    writer.inspect();
    writer.writeNdef(oldMessage());
    return tag;
}

// The card text of visitor A-17, as the client card holds it.
QByteArray a17Message()
{
    return ndefTextMessage(QStringLiteral("quorvel;A-17;0;0"));
}

// NDEF TLV 03 with length 0x17 = 23, then the record of a17Message(), then the FE terminator: 2 +
// 23 + 1 = 26 bytes. Placed at byte 16, these fill pages 4 to 10 with two bytes to spare.
QByteArray a17Tlv()
{
    return QByteArray::fromHex("0317D101135402656E") + QByteArrayLiteral("quorvel;A-17;0;0") + QByteArray::fromHex("FE");
}
} // namespace

class TestType2Tag : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void readsStorageCardAtr_data()
    {
        QTest::addColumn<QByteArray>("atr");
        QTest::addColumn<bool>("isStorageCard");
        QTest::addColumn<int>("cardName");

        // Two storage-card ATRs that differ only in card name, then three that must not parse: a
        // contact card, a storage ATR cut to 12 bytes, and one with another RID.
        QTest::newRow("Ultralight family") << MemoryType2Tag::storageCardAtr(0x0003) << true << 0x0003;
        QTest::newRow("MIFARE Classic 4K") << MemoryType2Tag::storageCardAtr(0x0002) << true << 0x0002;
        QTest::newRow("contact card") << QByteArray::fromHex("3B021450") << false << 0;
        QTest::newRow("cut off") << MemoryType2Tag::storageCardAtr(0x0003).left(12) << false << 0;
        QTest::newRow("other RID") << QByteArray::fromHex("3B8F8001804F0CA0000003070300030000000000") << false << 0;
    }

    void readsStorageCardAtr()
    {
        QFETCH(QByteArray, atr);
        QFETCH(bool, isStorageCard);
        QFETCH(int, cardName);

        const std::optional<StorageCardAtr> parsed = parseStorageCardAtr(atr);
        QCOMPARE(parsed.has_value(), isStorageCard);
        if (parsed) {
            // Both accepted rows expect standard byte 0x03; only the card name differs.
            QCOMPARE(parsed->standard, quint8(0x03));
            QCOMPARE(parsed->cardName, quint16(cardName));
        }
    }

    // What inspecting finds, and that it writes nothing; a card it refuses is not written either.
    void inspectsCards_data()
    {
        QTest::addColumn<MemoryType2Tag>("card");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("capacity");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<int>("reactivations");

        const MemoryType2Tag ntag213 = MemoryType2Tag::ntag213();
        // Capacity is the container's data area less the TLV header and terminator. For NTAG213,
        // 0x12 × 8 = 144 bytes, less 2 header bytes and 1 terminator, gives 141. NTAG215 and
        // NTAG216 need the 4-byte long-length header, so 0x3E × 8 − 5 = 491 and 0x6D × 8 − 5 =
        // 867.
        QTest::newRow("NTAG213") << ntag213 << "NTAG213" << 141 << QString() << 0;
        QTest::newRow("NTAG215") << MemoryType2Tag::ntag215() << "NTAG215" << 491 << QString() << 0;
        QTest::newRow("NTAG216") << MemoryType2Tag::ntag216() << "NTAG216" << 867 << QString() << 0;
        // No GET_VERSION: the card halts on it and must be activated again before it is read.
        QTest::newRow("Ultralight") << MemoryType2Tag::ultralight() << "MIFARE Ultralight family" << 45 << QString() << 1;
        QTest::newRow("NTAG215, reader without transparent exchange")
            << withoutReaderExchange(MemoryType2Tag::ntag215()) << "MIFARE Ultralight family" << 491 << QString() << 1;
        QTest::newRow("NTAG213, blank capability container") << withPage(ntag213, 3, "00000000") << "NTAG213" << 141 << QString() << 0;
        // The container's size wins over the chip's: an NTAG215 whose container says 0x12 gets
        // NTAG213's 141 bytes.
        QTest::newRow("NTAG215, container for less than the chip has")
            << withPage(MemoryType2Tag::ntag215(), 3, "E1101200") << "NTAG215" << 141 << QString() << 0;
        // Block-lock bits alone leave the card writable, while in the rows below even a single
        // page-lock bit refuses it.
        QTest::newRow("NTAG213, block-lock bits only") << withPage(ntag213, 2, "00480700") << "NTAG213" << 141 << QString() << 0;
        // NTAG213's data area is pages 4 to 39, so protection from page 0x28 (40) covers none of
        // it, while protection from page 4 refuses the card.
        QTest::newRow("NTAG213, password from after the data area")
            << withPage(ntag213, 0x29, "04000028") << "NTAG213" << 141 << QString() << 0;
        // EV1 capacities follow the same rule with a one-byte length: 48 − 3 = 45 and 128 − 3 =
        // 125.
        QTest::newRow("Ultralight EV1, 48 bytes") << MemoryType2Tag::ultralightEv1(48) << "MIFARE Ultralight EV1 (48 bytes)" << 45 << QString() << 0;
        QTest::newRow("Ultralight EV1, 128 bytes") << MemoryType2Tag::ultralightEv1(128) << "MIFARE Ultralight EV1 (128 bytes)" << 125 << QString() << 0;
        QTest::newRow("Ultralight EV1, 128 bytes, password from after the data area")
            << protectedFrom(MemoryType2Tag::ultralightEv1(128), 0x24) << "MIFARE Ultralight EV1 (128 bytes)" << 125 << QString() << 0;
        QTest::newRow("Ultralight EV1, 128 bytes, dynamic lock bits")
            << withPage(MemoryType2Tag::ultralightEv1(128), 0x24, "01000000") << "MIFARE Ultralight EV1 (128 bytes)" << 0 << "locked (dynamic" << 0;

        // A blank container is accepted on the NTAG213 row above, where the model gives the size.
        // The Ultralight family gives none, so it is refused for an unknown size.
        QTest::newRow("Ultralight, blank capability container")
            << withPage(MemoryType2Tag::ultralight(), 3, "00000000") << "MIFARE Ultralight family" << 0 << "unknown size" << 1;
        QTest::newRow("MIFARE Classic 1K") << MemoryType2Tag::mifareClassic1k() << "MIFARE Classic" << 0 << "MIFARE Classic" << 0;
        QTest::newRow("contact card") << withAtr(ntag213, QByteArray::fromHex("3B021450")) << "unknown card" << 0 << "not a contactless storage card" << 0;
        QTest::newRow("other storage card") << withAtr(ntag213, MemoryType2Tag::storageCardAtr(0x0004)) << "storage card 0004" << 0
                                            << "not supported" << 0;
        QTest::newRow("NTAG213, static lock bits") << withPage(ntag213, 2, "0048F8FF") << "NTAG213" << 0 << "locked (static" << 0;
        QTest::newRow("NTAG213, one page locked") << withPage(ntag213, 2, "00480001") << "NTAG213" << 0 << "locked (static" << 0;
        QTest::newRow("NTAG213, dynamic lock bits") << withPage(ntag213, 0x28, "010000BD") << "NTAG213" << 0 << "locked (dynamic" << 0;
        QTest::newRow("NTAG213, password from page 4") << withPage(ntag213, 0x29, "04000004") << "NTAG213" << 0 << "password" << 0;
        QTest::newRow("NTAG213, read-only container") << withPage(ntag213, 3, "E110120F") << "NTAG213" << 0 << "read-only" << 0;
        // Three faulty containers share one refusal: a size beyond the chip, another version byte,
        // and no E1 NDEF mark.
        QTest::newRow("NTAG213, container for a larger chip") << withPage(ntag213, 3, "E1103E00") << "NTAG213" << 0 << "not one for NDEF" << 0;
        QTest::newRow("NTAG213, container of another version") << withPage(ntag213, 3, "E1201200") << "NTAG213" << 0 << "not one for NDEF" << 0;
        QTest::newRow("NTAG213, container without the NDEF mark") << withPage(ntag213, 3, "00001200") << "NTAG213" << 0 << "not one for NDEF" << 0;
    }

    // Each row inspects its own copy of the card. For a refused card it also tries a write and
    // checks that nothing was sent and no byte changed.
    void inspectsCards()
    {
        QFETCH(MemoryType2Tag, card);
        QFETCH(QString, kind);
        QFETCH(int, capacity);
        QFETCH(QString, refusal);
        QFETCH(int, reactivations);

        const QByteArray before = card.memory;
        MemoryCardChannel channel(card);
        Type2Tag tag(channel);
        tag.inspect();

        QVERIFY2(tag.description().startsWith(kind), qPrintable(tag.description()));
        // The refusal text is empty exactly when the card is writable. An empty row value is
        // contained in any string, so writable rows pass the contains check too.
        QCOMPARE(tag.isNdefWritable(), refusal.isEmpty());
        QCOMPARE(tag.ndefCapacity(), capacity);
        QVERIFY2(tag.refusal().contains(refusal), qPrintable(tag.refusal()));
        QCOMPARE(channel.reactivations, reactivations);
        // Inspection only reads: not one write command may reach the card.
        QCOMPARE(channel.writeCommands, 0);

        if (!refusal.isEmpty()) {
            QVERIFY_THROWS_EXCEPTION(NfcException, tag.writeNdef(a17Message()));
            QCOMPARE(channel.writeCommands, 0);
            QCOMPARE(card.memory, before);
        }
    }

    // The exact bytes of visitor A-17's card, written in the safe order; a correct container is
    // never written, a blank one first.
    void writesMessage_data()
    {
        QTest::addColumn<MemoryType2Tag>("card");
        QTest::addColumn<QByteArray>("ccAfter");
        QTest::addColumn<QList<int>>("pages");

        // The highest page first, rewritten as it is: it shows the card takes writes there.
        const QList<int> dataPages = {10, 4, 5, 6, 7, 8, 9, 10, 4};
        QTest::newRow("NTAG213") << MemoryType2Tag::ntag213() << QByteArray::fromHex("E1101200") << dataPages;
        QTest::newRow("NTAG215") << MemoryType2Tag::ntag215() << QByteArray::fromHex("E1103E00") << dataPages;
        QTest::newRow("NTAG216") << MemoryType2Tag::ntag216() << QByteArray::fromHex("E1106D00") << dataPages;
        QTest::newRow("Ultralight") << MemoryType2Tag::ultralight() << QByteArray::fromHex("E1100600") << dataPages;
        QTest::newRow("Ultralight EV1, 48 bytes") << MemoryType2Tag::ultralightEv1(48) << QByteArray::fromHex("E1100600") << dataPages;
        QTest::newRow("Ultralight EV1, 128 bytes") << MemoryType2Tag::ultralightEv1(128) << QByteArray::fromHex("E1101000") << dataPages;
        QTest::newRow("NTAG215, container for less than the chip has")
            << withPage(MemoryType2Tag::ntag215(), 3, "E1101200") << QByteArray::fromHex("E1101200") << dataPages;
        // A blank container is written right after the highest-page probe and before the empty
        // message: 10, 3, 4, 5, 6, 7, 8, 9, 10, 4.
        const QList<int> formatFirst = QList<int>{10, 3} + dataPages.mid(1);
        QTest::newRow("NTAG213, blank") << withPage(MemoryType2Tag::ntag213(), 3, "00000000") << QByteArray::fromHex("E1101200") << formatFirst;
        QTest::newRow("NTAG216, blank") << withPage(MemoryType2Tag::ntag216(), 3, "00000000") << QByteArray::fromHex("E1106D00") << formatFirst;
    }

    // Inspects, writes A-17's message once, then checks the stored bytes, the container page, and
    // the exact write order the channel recorded.
    void writesMessage()
    {
        QFETCH(MemoryType2Tag, card);
        QFETCH(QByteArray, ccAfter);
        QFETCH(QList<int>, pages);

        const QByteArray before = card.memory;
        MemoryCardChannel channel(card);
        Type2Tag tag(channel);
        tag.inspect();
        tag.writeNdef(a17Message());

        // Pages 4 to 10 are bytes 16 to 43: the 26-byte TLV, then two zero bytes.
        QCOMPARE(card.memory.mid(16, 28), a17Tlv() + QByteArray(2, '\0'));
        QCOMPARE(card.page(3), ccAfter);
        QCOMPARE(channel.writtenPages(), pages);
        // The first write puts page 10's own bytes (40 to 43) back, so probing the highest page
        // changes nothing on the card.
        QCOMPARE(channel.written.first().second, before.mid(40, 4));
        // The message goes first, the header page last.
        const int firstData = pages.indexOf(4);
        // Page 4's first write is the empty message, so while pages 5 to 10 fill, the card reads
        // as empty rather than as part of the new message.
        QCOMPARE(channel.written.at(firstData).second, QByteArray::fromHex("0300FE00"));
        // The final write puts the TLV's first four bytes into page 4, turning the prepared pages
        // into the new message in one step.
        QCOMPARE(channel.written.last().second, a17Tlv().left(4));
        // Nothing beyond the message's pages changed.
        QCOMPARE(card.memory.mid(44), before.mid(44));
        QCOMPARE(card.ndefMessage(), std::optional<QByteArray>(a17Message()));
    }

    // A second write by the same tag, and a later tag that inspects afresh, both find the
    // container in place; it keeps NTAG215's full size 0x3E.
    void formatsBlankCardOnlyOnce()
    {
        MemoryType2Tag card = withPage(MemoryType2Tag::ntag215(), 3, "00000000");
        MemoryCardChannel channel(card);
        {
            Type2Tag tag(channel);
            tag.inspect();
            tag.writeNdef(a17Message());
            // The same tag writing again: the container is in place now.
            tag.writeNdef(a17Message());
        }
        // Over both writes by the first tag, page 3 was written once.
        QCOMPARE(channel.writtenPages().count(3), 1);

        // A fresh Type2Tag on the same card, with the write record cleared, stands for the card
        // coming back to the station.
        channel.resetCounts();
        Type2Tag again(channel);
        again.inspect();
        QVERIFY(again.isNdefWritable());
        again.writeNdef(ndefTextMessage(QStringLiteral("quorvel;B-2;0;0")));
        QVERIFY(!channel.writtenPages().contains(3));
        QCOMPARE(card.page(3), QByteArray::fromHex("E1103E00"));
        QCOMPARE(card.ndefMessage(), std::optional<QByteArray>(ndefTextMessage(QStringLiteral("quorvel;B-2;0;0"))));
    }

    // Messages at the edges of each card's room: the TLV length form, and refusal before any write.
    void fitsMessagesToTheCard_data()
    {
        QTest::addColumn<MemoryType2Tag>("card");
        QTest::addColumn<int>("size");
        QTest::addColumn<QByteArray>("header");

        const QByteArray refused;
        // The short length is one byte up to 254 (FE). From 255 on, the long form FF plus two
        // big-endian bytes is used, so 491 is written FF 01 EB and 867 is written FF 03 63.
        QTest::newRow("NTAG213, full") << MemoryType2Tag::ntag213() << 141 << QByteArray::fromHex("038D");
        QTest::newRow("NTAG213, one byte too many") << MemoryType2Tag::ntag213() << 142 << refused;
        QTest::newRow("Ultralight, full") << MemoryType2Tag::ultralight() << 45 << QByteArray::fromHex("032D");
        QTest::newRow("Ultralight, one byte too many") << MemoryType2Tag::ultralight() << 46 << refused;
        QTest::newRow("NTAG215, longest short length") << MemoryType2Tag::ntag215() << 254 << QByteArray::fromHex("03FE");
        QTest::newRow("NTAG215, shortest long length") << MemoryType2Tag::ntag215() << 255 << QByteArray::fromHex("03FF00FF");
        QTest::newRow("NTAG215, full") << MemoryType2Tag::ntag215() << 491 << QByteArray::fromHex("03FF01EB");
        QTest::newRow("NTAG215, one byte too many") << MemoryType2Tag::ntag215() << 492 << refused;
        QTest::newRow("NTAG216, full") << MemoryType2Tag::ntag216() << 867 << QByteArray::fromHex("03FF0363");
        QTest::newRow("NTAG216, one byte too many") << MemoryType2Tag::ntag216() << 868 << refused;
    }

    void fitsMessagesToTheCard()
    {
        QFETCH(MemoryType2Tag, card);
        QFETCH(int, size);
        QFETCH(QByteArray, header);

        // Filler bytes cycling a to z; the test needs only their count and expects them back
        // unchanged.
        QByteArray message(size, '\0');
        for (int i = 0; i < size; ++i)
            message[i] = char('a' + i % 26);
        const QByteArray before = card.memory;
        MemoryCardChannel channel(card);
        Type2Tag tag(channel);
        tag.inspect();

        if (header.isEmpty()) {
            // A message one byte too long is refused before the first write command, leaving
            // memory untouched.
            QVERIFY_THROWS_EXCEPTION(NfcException, tag.writeNdef(message));
            QCOMPARE(channel.writeCommands, 0);
            QCOMPARE(card.memory, before);
            return;
        }
        tag.writeNdef(message);
        QCOMPARE(card.memory.mid(16, header.size()), header);
        QCOMPARE(card.ndefMessage(), std::optional<QByteArray>(message));
        // The terminator directly follows the message; for a full NTAG213 it sits at byte 16 + 2 +
        // 141 = 159.
        QCOMPARE(quint8(card.memory.at(16 + header.size() + size)), quint8(0xFE));
    }

    // A write cut short leaves the old message or an empty one, never part of the new one.
    void interruptedWriteLeavesNoHalfMessage_data()
    {
        QTest::addColumn<int>("goneAfterWrites");
        QTest::addColumn<int>("failingWrite");
        QTest::addColumn<int>("failStatus");
        QTest::addColumn<QString>("holds");
        QTest::addColumn<QString>("error");
        QTest::addColumn<NfcCardProblem>("problem");

        // A-17's message takes seven pages: the highest one rewritten as it is, the empty message,
        // six data pages, the header page.
        QTest::newRow("removed before the first write") << 0 << -1 << 0 << "old" << "card removed" << NfcCardProblem::Lost;
        // Writes count from zero after inspection: 0 is page 10, 1 the empty message in page 4, 2
        // to 7 pages 5 to 10, and 8 the header in page 4. goneAfterWrites n lets exactly n of them
        // through.
        QTest::newRow("removed after the highest page") << 1 << -1 << 0 << "old" << "card removed" << NfcCardProblem::Lost;
        QTest::newRow("removed after the empty message") << 2 << -1 << 0 << "empty" << "card removed" << NfcCardProblem::Lost;
        QTest::newRow("removed halfway through the data") << 5 << -1 << 0 << "empty" << "card removed" << NfcCardProblem::Lost;
        QTest::newRow("removed before the header page") << 8 << -1 << 0 << "empty" << "card removed" << NfcCardProblem::Lost;
        // With 9, every write goes through and the card goes only during reading back, so it
        // already holds the new message.
        QTest::newRow("removed while reading back") << 9 << -1 << 0 << "new" << "card removed" << NfcCardProblem::Lost;
        // A refused highest-page probe is reported as password protection, while any later refused
        // write counts as a lost card.
        QTest::newRow("highest page refused") << -1 << 0 << 0x6300 << "old" << "page 10 refuses writes (63 00)" << NfcCardProblem::PasswordProtected;
        // Refusing write 1 leaves the old message in page 4; refusing any write from index 2 on
        // leaves the card empty.
        QTest::newRow("the empty message refused") << -1 << 1 << 0x6300 << "old" << "answered 63 00" << NfcCardProblem::Lost;
        QTest::newRow("a data page refused") << -1 << 4 << 0x6300 << "empty" << "answered 63 00" << NfcCardProblem::Lost;
        QTest::newRow("the header page refused") << -1 << 8 << 0x6581 << "empty" << "answered 65 81" << NfcCardProblem::Lost;
    }

    void interruptedWriteLeavesNoHalfMessage()
    {
        QFETCH(int, goneAfterWrites);
        QFETCH(int, failingWrite);
        QFETCH(int, failStatus);
        QFETCH(QString, holds);
        QFETCH(QString, error);
        QFETCH(NfcCardProblem, problem);

        // The old message is written through its own channel and tag, so the faults below apply
        // only to the write under test.
        MemoryType2Tag card = MemoryType2Tag::ntag215();
        const QByteArray old = ndefTextMessage(QStringLiteral("old"));
        {
            MemoryCardChannel setup(card);
            Type2Tag tag(setup);
            tag.inspect();
            tag.writeNdef(old);
        }
        MemoryCardChannel channel(card);
        Type2Tag tag(channel);
        tag.inspect();
        // Reset after inspect(), so the fault indices count only writes of the A-17 message.
        channel.resetCounts();
        channel.goneAfterWrites = goneAfterWrites;
        channel.failingWrite = failingWrite;
        channel.failStatus = quint16(failStatus);

        const std::optional<WriteFailure> failure = failedWrite(tag, a17Message());
        QVERIFY2(failure, "the write did not fail");
        QVERIFY2(failure->message.contains(error), qPrintable(failure->message));
        QCOMPARE(failure->problem, problem);
        const std::optional<QByteArray> message = card.ndefMessage();
        // Every row must still leave a readable NDEF message: old, new or empty.
        QVERIFY(message.has_value());
        // 'empty' is checked on the raw page, where page 4 holds the empty NDEF TLV from the
        // second write.
        if (holds == u"old")
            QCOMPARE(*message, old);
        else if (holds == u"new")
            QCOMPARE(*message, a17Message());
        else
            QCOMPARE(card.page(4), QByteArray::fromHex("0300FE00"));
    }

    // A card with password protection over pages the message needs is refused before anything on
    // it changes, whether the station can read its protection (AUTH0 of a known model) or only
    // finds it when the highest page refuses (a chip that does not say its model).
    void protectedCardKeepsItsMessage_data()
    {
        QTest::addColumn<MemoryType2Tag>("card");
        QTest::addColumn<QString>("error");

        // Each card gets the old message before protection is set, so the test can show that
        // message survives the refusal.
        const MemoryType2Tag ntag213 = withOldMessage(MemoryType2Tag::ntag213());
        const MemoryType2Tag ev48 = withOldMessage(MemoryType2Tag::ultralightEv1(48));
        const MemoryType2Tag ev128 = withOldMessage(MemoryType2Tag::ultralightEv1(128));
        QTest::newRow("NTAG213, password from page 6") << protectedFrom(ntag213, 6) << "password protected from page 6 on";
        // With reads protected, the configuration cannot be read, and the error names page 40 on
        // NTAG213, 16 on EV1 48, and 36 on EV1 128.
        QTest::newRow("NTAG213, reads protected from page 4") << protectedFrom(ntag213, 4, true) << "configuration page 40 cannot be read";
        // Protection over only the last data page, 0xDD = 221, still refuses the card, though
        // A-17's message ends at page 10; the EV1 48 row from page 15 does the same.
        QTest::newRow("NTAG216, password from the last data page")
            << protectedFrom(withOldMessage(MemoryType2Tag::ntag216()), 0xDD) << "password protected from page 221 on";
        QTest::newRow("Ultralight EV1 48, password from page 8") << protectedFrom(ev48, 8) << "password protected from page 8 on";
        QTest::newRow("Ultralight EV1 48, password from the last data page") << protectedFrom(ev48, 15) << "password protected from page 15 on";
        QTest::newRow("Ultralight EV1 48, reads protected") << protectedFrom(ev48, 8, true) << "configuration page 16 cannot be read";
        QTest::newRow("Ultralight EV1 128, password from page 16") << protectedFrom(ev128, 16) << "password protected from page 16 on";
        QTest::newRow("Ultralight EV1 128, reads protected") << protectedFrom(ev128, 4, true) << "configuration page 36 cannot be read";
        // Without GET_VERSION, protection shows only when the page 10 probe is refused or cannot
        // be read. The probe is the first write, so it fails before any byte changes.
        QTest::newRow("unknown model, upper pages protected") << withoutVersion(protectedFrom(ntag213, 8)) << "page 10 refuses writes";
        QTest::newRow("unknown model, upper pages protected from reads too")
            << withoutVersion(protectedFrom(ntag213, 8, true)) << "page 10 cannot be read";
        // Here the EV1 is not identified through this reader, so protection from page 9 is found
        // by the same page 10 probe.
        QTest::newRow("EV1 on a reader without transparent exchange")
            << withoutReaderExchange(protectedFrom(ev48, 9)) << "page 10 refuses writes";
    }

    // The write must fail as password protected and leave memory byte for byte as before.
    void protectedCardKeepsItsMessage()
    {
        QFETCH(MemoryType2Tag, card);
        QFETCH(QString, error);

        const QByteArray before = card.memory;
        MemoryCardChannel channel(card);
        Type2Tag tag(channel);
        tag.inspect();
        const std::optional<WriteFailure> failure = failedWrite(tag, a17Message());
        QVERIFY2(failure, "the write did not fail");
        QVERIFY2(failure->message.contains(error), qPrintable(failure->message));
        QCOMPARE(failure->problem, NfcCardProblem::PasswordProtected);
        QCOMPARE(card.memory, before);
        QCOMPARE(card.ndefMessage(), std::optional<QByteArray>(oldMessage()));
    }

    // A page the card confirms but does not keep is caught on reading back, and the card is left
    // empty rather than holding a wrong message.
    void pageNotKeptIsCaught()
    {
        MemoryType2Tag card = MemoryType2Tag::ntag213();
        // The fake confirms writes to page 6 but does not keep them, so only reading back can
        // notice.
        card.droppedPage = 6;
        MemoryCardChannel channel(card);
        Type2Tag tag(channel);
        tag.inspect();
        const std::optional<WriteFailure> failure = failedWrite(tag, a17Message());
        QVERIFY2(failure, "the write did not fail");
        QVERIFY2(failure->message.contains(QStringLiteral("reads back different")), qPrintable(failure->message));
        QCOMPARE(card.page(4), QByteArray::fromHex("0300FE00"));
        // The card ends with an empty message, present but with no bytes, rather than with no
        // message at all.
        QCOMPARE(card.ndefMessage(), std::optional<QByteArray>(QByteArray()));
    }

    void findsMessageInDataArea_data()
    {
        QTest::addColumn<QByteArray>("area");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QByteArray>("message");

        QTest::newRow("empty message") << QByteArray::fromHex("0300FE00") << true << QByteArray();
        QTest::newRow("message") << QByteArray::fromHex("0303D00000FE") << true << QByteArray::fromHex("D00000");
        // NULL TLVs (00) and a lock control TLV are skipped; the NDEF TLV (03) before the
        // terminator (FE) gives the message, and the FF long form takes two length bytes.
        QTest::newRow("NULL TLVs first") << QByteArray::fromHex("00000301AAFE") << true << QByteArray::fromHex("AA");
        QTest::newRow("lock control TLV first") << QByteArray::fromHex("0103A010440301AAFE") << true << QByteArray::fromHex("AA");
        QTest::newRow("long length") << QByteArray::fromHex("03FF0002AABBFE") << true << QByteArray::fromHex("AABB");
        // Not found when the terminator comes first, when no NDEF TLV is present, or when a length
        // runs past the area's end.
        QTest::newRow("terminator first") << QByteArray::fromHex("FE0301AA") << false << QByteArray();
        QTest::newRow("blank") << QByteArray(16, '\0') << false << QByteArray();
        QTest::newRow("length beyond the area") << QByteArray::fromHex("0305AA") << false << QByteArray();
        QTest::newRow("long length cut off") << QByteArray::fromHex("03FF00") << false << QByteArray();
    }

    void findsMessageInDataArea()
    {
        QFETCH(QByteArray, area);
        QFETCH(bool, found);
        QFETCH(QByteArray, message);

        // ndefMessageIn is static, so it is checked on raw bytes with no card or channel.
        const std::optional<QByteArray> result = Type2Tag::ndefMessageIn(area);
        QCOMPARE(result.has_value(), found);
        if (found)
            QCOMPARE(*result, message);
    }
};

// Creates a QCoreApplication rather than a GUI application for the run.
QTEST_GUILESS_MAIN(TestType2Tag)
#include "tst_type2_tag.moc"
