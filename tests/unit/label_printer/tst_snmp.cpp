#include "loopback_snmp_agent.h"
#include "platform/brother_ql/printer_snmp_status.h"
#include "platform/brother_ql/snmp.h"
#include "platform/brother_ql/snmp_client.h"
#include "wait_task.h"

#include <QRandomGenerator>
#include <QTest>

using namespace std::chrono_literals;

namespace {
// Packets are written out by hand here, byte by byte, with this test's own TLV helper (short
// lengths only), so the decoder is checked against BER as written and not against our encoder.
QByteArray tlv(int tag, const QByteArray &contents)
{
    // This is the short form only: one length byte holds at most 127, so longer contents would
    // need the long form, which this helper does not write.
    Q_ASSERT(contents.size() < 128);
    return QByteArray(1, char(tag)) + QByteArray(1, char(contents.size())) + contents;
}

QByteArray hex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// The identifiers are kept BER-encoded. The first byte 0x2b packs arcs 1 and 3 as 1 * 40 + 3 = 43,
// and every later arc below 128 takes one byte.
const QByteArray errorStateOid = hex("2b 06 01 02 01 19 03 05 01 02 01"); // 1.3.6.1.2.1.25.3.5.1.2.1
const QByteArray deviceStatusOid = hex("2b 06 01 02 01 19 03 02 01 05 01"); // 1.3.6.1.2.1.25.3.2.1.5.1
const QByteArray printerStatusOid = hex("2b 06 01 02 01 19 03 05 01 01 01"); // 1.3.6.1.2.1.25.3.5.1.1.1
const QByteArray mediaNameOid = hex("2b 06 01 02 01 2b 08 02 01 0c 01 01"); // 1.3.6.1.2.1.43.8.2.1.12.1.1

// Builds a whole response message: version 0, the community, and a 0xA2 PDU. The PDU carries the
// request id, a zero error status and index, and four bindings: error bits, device status, printer
// status, then media name.
QByteArray statusAnswer(const QByteArray &errorBits, int deviceStatus, int printerStatus, const QByteArray &media = "62mm",
                        const QByteArray &requestId = hex("12 34"))
{
    // Each status integer is written as one byte, so the values passed here must stay below 128 to
    // read back as positive.
    const QByteArray bindings = tlv(0x30, tlv(0x06, errorStateOid) + tlv(0x04, errorBits))
        + tlv(0x30, tlv(0x06, deviceStatusOid) + tlv(0x02, QByteArray(1, char(deviceStatus))))
        + tlv(0x30, tlv(0x06, printerStatusOid) + tlv(0x02, QByteArray(1, char(printerStatus))))
        + tlv(0x30, tlv(0x06, mediaNameOid) + tlv(0x04, media));
    const QByteArray pdu = tlv(0x02, requestId) + tlv(0x02, hex("00")) + tlv(0x02, hex("00")) + tlv(0x30, bindings);
    return tlv(0x30, tlv(0x02, hex("00")) + tlv(0x04, "public") + tlv(0xA2, pdu));
}

// A later binding with the same OID replaces an earlier one in the map.
QHash<QString, Snmp::Value> valuesOf(const Snmp::Response &response)
{
    QHash<QString, Snmp::Value> values;
    for (const Snmp::VarBind &binding : response.bindings)
        values.insert(binding.oid, binding.value);
    return values;
}

// Five names in all; asksTheAgent shows a fully known set fetched in one request.
QStringList askedOids()
{
    return {PrinterSnmpStatus::hrPrinterDetectedErrorStateOid, PrinterSnmpStatus::hrDeviceStatusOid, PrinterSnmpStatus::hrPrinterStatusOid,
            PrinterSnmpStatus::sysDescrOid, PrinterSnmpStatus::prtInputMediaNameOid};
}

// These are the values the loopback agent serves for a printer with no error bits set; the client
// tests compare what comes back against this same map.
QHash<QString, Snmp::Value> readyPrinter()
{
    return {
        {PrinterSnmpStatus::hrPrinterDetectedErrorStateOid, LoopbackSnmpAgent::text(hex("0000"))},
        {PrinterSnmpStatus::hrDeviceStatusOid, LoopbackSnmpAgent::integer(2)},
        {PrinterSnmpStatus::hrPrinterStatusOid, LoopbackSnmpAgent::integer(3)},
        {PrinterSnmpStatus::sysDescrOid, LoopbackSnmpAgent::text("Brother NC-18002w, Firmware Ver.1.03")},
        {PrinterSnmpStatus::prtInputMediaNameOid, LoopbackSnmpAgent::text("62mm")},
    };
}
} // namespace

class TestSnmp : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void encodesAGetRequest()
    {
        // Read as BER: an outer sequence of 0x27 bytes holds version 0, the community "public" and
        // a 0xa0 request PDU. The PDU holds id 02 02 12 34, a zero error status and index, and one
        // binding that pairs the identifier with a NULL value.
        const QByteArray expected = hex("30 27 02 01 00 04 06 70 75 62 6c 69 63 a0 1a 02 02 12 34 02 01 00 02 01 00"
                                        " 30 0e 30 0c 06 08 2b 06 01 02 01 01 01 00 05 00");
        QCOMPARE(Snmp::encodeGetRequest("public", 0x1234, {QStringLiteral("1.3.6.1.2.1.1.1.0")}), expected);
    }

    void encodesNumbersAndIdentifiers_data()
    {
        QTest::addColumn<QByteArray>("encoded");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("0") << Snmp::encodeInteger(0) << hex("02 01 00");
        QTest::newRow("127") << Snmp::encodeInteger(127) << hex("02 01 7f");
        // 0x80 on its own would read as negative in two's complement, so a leading 00 is added;
        // -129 likewise needs the two bytes ff 7f.
        QTest::newRow("128 needs a sign byte") << Snmp::encodeInteger(128) << hex("02 02 00 80");
        QTest::newRow("-1") << Snmp::encodeInteger(-1) << hex("02 01 ff");
        QTest::newRow("-129") << Snmp::encodeInteger(-129) << hex("02 02 ff 7f");
        QTest::newRow("largest request id") << Snmp::encodeInteger(0x7fffffff) << hex("02 04 7f ff ff ff");
        // 2435 is 19 * 128 + 3. The arc is split into 7-bit groups, with the high bit set on all
        // but the last, which gives 0x93 and then 0x03.
        QTest::newRow("arc above 127") << Snmp::encodeOid(QStringLiteral("1.3.6.1.4.1.2435")) << hex("2b 06 01 04 01 93 03");
        // 2^28 needs five groups: 0x81 for the top 1, then three 0x80, then 0x00.
        QTest::newRow("arc of 2^28") << Snmp::encodeOid(QStringLiteral("1.3.268435456")) << hex("2b 81 80 80 80 00");
        // A non-numeric arc gives an empty result, not a partial encoding.
        QTest::newRow("not a number") << Snmp::encodeOid(QStringLiteral("1.3.six")) << QByteArray();
        // 300 is 0x012c; lengths above 127 take the long form, where 0x82 says two length bytes
        // follow.
        QTest::newRow("long length") << Snmp::encodeLength(300) << hex("82 01 2c");
    }
    void encodesNumbersAndIdentifiers()
    {
        QFETCH(QByteArray, encoded);
        QFETCH(QByteArray, expected);
        QCOMPARE(encoded.toHex(' '), expected.toHex(' '));
    }

    // Recorded-style answers of a printer, and what they mean for the next label.
    void readsThePrinterState_data()
    {
        QTest::addColumn<QByteArray>("packet");
        QTest::addColumn<QString>("error");
        // The first error byte decides the code. 0x80 alone only warns, 0x08 is the cover, 0x40
        // the paper, 0x04 a jam, 0x02 offline and 0x01 a service request. In the second byte, 0x04
        // also means no paper.
        QTest::newRow("ready") << statusAnswer(hex("00 00"), 2, 3) << "ERROR_NONE";
        QTest::newRow("printing") << statusAnswer(hex("00 00"), 2, 4) << "ERROR_NONE";
        QTest::newRow("low paper only warns") << statusAnswer(hex("80 00"), 3, 3) << "ERROR_NONE";
        QTest::newRow("cover open") << statusAnswer(hex("08 00"), 3, 1) << "ERROR_COVER_OPEN";
        QTest::newRow("no paper") << statusAnswer(hex("40 00"), 3, 1) << "ERROR_PAPER_EMPTY";
        QTest::newRow("input tray empty") << statusAnswer(hex("00 04"), 3, 1) << "ERROR_PAPER_EMPTY";
        // A single byte of bits is accepted and read as the first byte.
        QTest::newRow("one byte of bits") << statusAnswer(hex("40"), 3, 1) << "ERROR_PAPER_EMPTY";
        QTest::newRow("jammed") << statusAnswer(hex("04 00"), 5, 1) << "ERROR_PAPER_JAM";
        QTest::newRow("offline") << statusAnswer(hex("02 00"), 5, 1) << "ERROR_OFFLINE";
        QTest::newRow("service requested") << statusAnswer(hex("01 00"), 5, 1) << "ERROR_SYSTEM_ERROR";
        // Device status 5 counts as a system error even with no bits set, while status 3 with only
        // the 0x80 warning does not.
        QTest::newRow("down without a reason") << statusAnswer(hex("00 00"), 5, 1) << "ERROR_SYSTEM_ERROR";
        // With several bits set, cover open wins over no paper.
        QTest::newRow("cover open and no paper: the cover first") << statusAnswer(hex("48 00"), 5, 1) << "ERROR_COVER_OPEN";
        // An empty bit string is read as no error.
        QTest::newRow("no bits at all") << statusAnswer(QByteArray(), 2, 3) << "ERROR_NONE";
    }
    void readsThePrinterState()
    {
        QFETCH(QByteArray, packet);
        QFETCH(QString, error);
        // decodeResponse gives an empty result on failure, so the test checks for one before
        // reading it.
        const auto response = Snmp::decodeResponse(packet);
        QVERIFY(response);
        QCOMPARE(response->requestId, 0x1234);
        QCOMPARE(response->community, QByteArray("public"));
        // All four bindings that statusAnswer writes must survive decoding.
        QCOMPARE(response->bindings.size(), 4);
        const PrinterSnmpStatus status = PrinterSnmpStatus::fromValues(valuesOf(*response));
        QCOMPARE(status.mediaName, QStringLiteral("62mm"));
        QCOMPARE(status.errorCode(), error);
    }

    void refusesMalformedPackets_data()
    {
        QTest::addColumn<QByteArray>("packet");
        // good is a valid packet; most rows below damage its first bytes and reuse the rest from
        // offset 2.
        const QByteArray good = statusAnswer(hex("00 00"), 2, 3);
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("one byte") << hex("30");
        QTest::newRow("last byte missing") << good.left(good.size() - 1);
        QTest::newRow("trailing byte") << good + hex("00");
        // 0x7f claims 127 bytes of contents, more than the packet holds.
        QTest::newRow("outer length beyond the packet") << hex("30 7f") + good.mid(2);
        // 0x84 says four length bytes follow, and 0x7fffffff lies far beyond the packet, so the
        // length must be checked against the bytes actually present.
        QTest::newRow("huge long-form length") << hex("30 84 7f ff ff ff") + good.mid(2);
        // 0x85 asks for five length bytes, which is refused even though their value, 0x50, is
        // small.
        QTest::newRow("length of the length too long") << hex("30 85 00 00 00 00 50") + good.mid(2);
        // 0x80 is the indefinite form, ended by 00 00; it is refused even with that end marker
        // present.
        QTest::newRow("indefinite length") << hex("30 80") + good.mid(2) + hex("00 00");
        // 0x31 is a set, not the sequence an SNMP message must start with.
        QTest::newRow("not a sequence") << hex("31") + good.mid(1);
        // With its low five bits all set, 0x3f announces a multi-byte tag, which is refused.
        QTest::newRow("multi-byte tag") << hex("3f 01 00");
        // A request PDU, tag 0xa0, is not taken as a response.
        QTest::newRow("a request, not an answer")
            << Snmp::encodeGetRequest("public", 7, {QStringLiteral("1.3.6.1.2.1.1.1.0")});
        // A nine-byte request id is longer than the decoder accepts for an id.
        QTest::newRow("request id of nine bytes")
            << tlv(0x30, tlv(0x02, hex("00")) + tlv(0x04, "public")
                             + tlv(0xA2, tlv(0x02, hex("01 02 03 04 05 06 07 08 09")) + tlv(0x02, hex("00")) + tlv(0x02, hex("00"))
                                             + tlv(0x30, {})));
        // The binding's name is an octet string, not an identifier.
        QTest::newRow("binding without a name")
            << tlv(0x30, tlv(0x02, hex("00")) + tlv(0x04, "public")
                             + tlv(0xA2, tlv(0x02, hex("01")) + tlv(0x02, hex("00")) + tlv(0x02, hex("00"))
                                             + tlv(0x30, tlv(0x30, tlv(0x04, "x") + tlv(0x05, {})))));
        // 0x81 has its continuation bit set, but no byte follows it.
        QTest::newRow("identifier whose last arc never ends")
            << tlv(0x30, tlv(0x02, hex("00")) + tlv(0x04, "public")
                             + tlv(0xA2, tlv(0x02, hex("01")) + tlv(0x02, hex("00")) + tlv(0x02, hex("00"))
                                             + tlv(0x30, tlv(0x30, tlv(0x06, hex("2b 06 81")) + tlv(0x05, {})))));
        // The groups 9f ff ff ff 7f add up to 2^33 - 1, which is above 2^32 - 1.
        QTest::newRow("identifier arc beyond 32 bits")
            << tlv(0x30, tlv(0x02, hex("00")) + tlv(0x04, "public")
                             + tlv(0xA2, tlv(0x02, hex("01")) + tlv(0x02, hex("00")) + tlv(0x02, hex("00"))
                                             + tlv(0x30, tlv(0x30, tlv(0x06, hex("2b 9f ff ff ff 7f")) + tlv(0x05, {})))));
        // NULL must have empty contents, so a single 00 byte makes it malformed.
        QTest::newRow("NULL with contents")
            << tlv(0x30, tlv(0x02, hex("00")) + tlv(0x04, "public")
                             + tlv(0xA2, tlv(0x02, hex("01")) + tlv(0x02, hex("00")) + tlv(0x02, hex("00"))
                                             + tlv(0x30, tlv(0x30, tlv(0x06, hex("2b 06")) + tlv(0x05, hex("00"))))));
        // A binding holds exactly one name and one value; a third element is refused.
        QTest::newRow("binding with two values")
            << tlv(0x30, tlv(0x02, hex("00")) + tlv(0x04, "public")
                             + tlv(0xA2, tlv(0x02, hex("01")) + tlv(0x02, hex("00")) + tlv(0x02, hex("00"))
                                             + tlv(0x30, tlv(0x30, tlv(0x06, hex("2b 06")) + tlv(0x05, {}) + tlv(0x05, {})))));
    }
    void refusesMalformedPackets()
    {
        QFETCH(QByteArray, packet);
        QVERIFY(!Snmp::decodeResponse(packet));
    }

    // Every cut of a good answer is refused, and no damaged byte makes the decoder read astray
    // (run under a sanitizer, this is where an overrun would show).
    void survivesDamagedAnswers()
    {
        // A cover-open answer must decode whole, so each refusal below comes from the damage
        // alone.
        const QByteArray good = statusAnswer(hex("08 00"), 3, 1);
        QVERIFY(Snmp::decodeResponse(good));
        // Every prefix, the empty one included, must be refused, since each leaves some length
        // unmet.
        for (qsizetype length = 0; length < good.size(); ++length)
            QVERIFY2(!Snmp::decodeResponse(good.left(length)), qPrintable(QString::number(length)));
        for (qsizetype i = 0; i < good.size(); ++i) {
            // These values sit at the edges of BER's length forms: 0x7f is the longest short form,
            // 0x80 is indefinite, and 0x81 and 0x84 are long forms with one and four length bytes.
            // 0x00 and 0xff are the extremes. Any packet that still decodes also goes through
            // fromValues and errorCode.
            for (int value : {0x00, 0x01, 0x7f, 0x80, 0x81, 0x84, 0xff}) {
                QByteArray damaged = good;
                damaged[i] = char(value);
                const auto decoded = Snmp::decodeResponse(damaged);
                if (decoded)
                    PrinterSnmpStatus::fromValues(valuesOf(*decoded)).errorCode();
            }
        }
        // A fixed seed keeps the 2000 random packets the same on every run, so a failure can be
        // repeated.
        QRandomGenerator noise(7);
        for (int round = 0; round < 2000; ++round) {
            // Lengths run from 0 to 199 bytes, every byte random.
            QByteArray packet(int(noise.bounded(0, 200)), Qt::Uninitialized);
            for (char &byte : packet)
                byte = char(noise.bounded(256));
            // Odd rounds start with a sequence tag and a one-byte long-form length, so the noise
            // gets past the first checks and reaches deeper parsing.
            if (round % 2)
                packet.prepend(hex("30 81"));
            Snmp::decodeResponse(packet);
        }
    }

    void comparesTheLoadedMedia_data()
    {
        QTest::addColumn<QString>("mediaName");
        QTest::addColumn<int>("widthMm");
        QTest::addColumn<bool>("contradicts");
        // A width is compared only when the name states one, so a roll number or an empty name
        // never contradicts. A die-cut name is judged by its first size, so "29mm x 90mm"
        // contradicts 62.
        QTest::newRow("endless, same width") << "62mm" << 62 << false;
        QTest::newRow("die-cut, same width") << "62mm x 29mm" << 62 << false;
        QTest::newRow("die-cut written with one unit") << "62 x 29 mm" << 62 << false;
        QTest::newRow("narrow die-cut for wide tape") << "29mm x 90mm" << 62 << true;
        QTest::newRow("wide tape for narrow") << "102mm" << 29 << true;
        QTest::newRow("spelled out") << "Continuous Length Tape 29 mm" << 62 << true;
        QTest::newRow("a roll number says nothing") << "DK-22205" << 62 << false;
        QTest::newRow("nothing loaded reported") << "" << 62 << false;
    }
    void comparesTheLoadedMedia()
    {
        QFETCH(QString, mediaName);
        QFETCH(int, widthMm);
        QFETCH(bool, contradicts);
        QCOMPARE(PrinterSnmpStatus::mediaContradicts(mediaName, widthMm), contradicts);
    }

    // What an agent says goes into the log: it cannot start lines of its own there.
    void networkTextsStayOnOneLine()
    {
        QHash<QString, Snmp::Value> values = readyPrinter();
        // The newline becomes one space, and the carriage return and escape together become one
        // more, so the forged text cannot start a line of its own in the log.
        values.insert(PrinterSnmpStatus::prtInputMediaNameOid, LoopbackSnmpAgent::text("62mm\n[ERROR]: [BrotherService]: forged\r\x1b[2J"));
        // A 5000-character description must come back as 256 characters or fewer.
        values.insert(PrinterSnmpStatus::sysDescrOid, LoopbackSnmpAgent::text(QByteArray(5000, 'A')));
        const PrinterSnmpStatus status = PrinterSnmpStatus::fromValues(values);
        QCOMPARE(status.mediaName, QStringLiteral("62mm [ERROR]: [BrotherService]: forged [2J"));
        QVERIFY(status.description.size() <= 256);
        QVERIFY(!status.summary().contains(QLatin1Char('\n')));
        QVERIFY(!status.summary().contains(QLatin1Char('\r')));
        // After cleaning, the name still starts with 62mm, so it matches 62 mm tape.
        QVERIFY(!PrinterSnmpStatus::mediaContradicts(status.mediaName, 62));
    }

    void asksTheAgent()
    {
        // The agent answers on a local port, and its values map decides what each asked name
        // returns.
        LoopbackSnmpAgent agent;
        agent.values = readyPrinter();
        // The arguments are the community, the agent's port and a 5 s timeout.
        const SnmpClient client("public", agent.port(), 5s);

        const auto values = waitTask(client.get(QStringLiteral("127.0.0.1"), askedOids()));

        QVERIFY(values);
        QCOMPARE(*values, readyPrinter());
        // Every asked name is known, so one request is enough.
        QCOMPARE(agent.requests.size(), 1);
        QCOMPARE(agent.requests.first().community, QByteArray("public"));
        // Version 0 on the wire is SNMPv1.
        QCOMPARE(agent.requests.first().version, 0);
    }

    // An SNMPv1 agent refuses a whole request for one name it does not have.
    void leavesOutNamesTheAgentDoesNotKnow()
    {
        LoopbackSnmpAgent agent;
        agent.values = readyPrinter();
        // With two of the five names gone, an SNMPv1 agent refuses any request that asks for them.
        agent.values.remove(PrinterSnmpStatus::prtInputMediaNameOid);
        agent.values.remove(PrinterSnmpStatus::sysDescrOid);
        const SnmpClient client("public", agent.port(), 5s);

        const auto values = waitTask(client.get(QStringLiteral("127.0.0.1"), askedOids()));

        QVERIFY(values);
        QCOMPARE(*values, agent.values);
        // Three requests reach the agent, the last asking only the three names it has, and the
        // result holds just those.
        QCOMPARE(agent.requests.size(), 3);
        QCOMPARE(agent.requests.last().bindings.size(), 3);
    }

    void ignoresForeignAndBrokenAnswers()
    {
        LoopbackSnmpAgent agent;
        agent.values = readyPrinter();
        // Before the real answer, the agent sends an empty packet, a huge long-form length, a
        // cut-off answer and 3000 bytes of 0xff, then an answer with the wrong request id. The
        // client must skip them all.
        agent.noiseBeforeAnswer = {QByteArray(), hex("30 84 7f ff ff ff 02 01 00"), statusAnswer(hex("08 00"), 5, 1).chopped(3),
                                   QByteArray(3000, '\xff')};
        agent.answerWithWrongIdFirst = true;
        const SnmpClient client("public", agent.port(), 5s);

        const auto values = waitTask(client.get(QStringLiteral("127.0.0.1"), askedOids()));

        QVERIFY(values);
        QCOMPARE(*values, readyPrinter());
    }

    void noAnswerIsNoState_data()
    {
        QTest::addColumn<bool>("silent");
        QTest::addColumn<QByteArray>("community");
        // A silent agent and a wrong community both leave the client with no answer.
        QTest::newRow("agent silent") << true << QByteArray("public");
        QTest::newRow("other community") << false << QByteArray("private");
    }
    void noAnswerIsNoState()
    {
        QFETCH(bool, silent);
        QFETCH(QByteArray, community);
        LoopbackSnmpAgent agent;
        agent.values = readyPrinter();
        agent.silent = silent;
        // A 300 ms timeout keeps both rows quick.
        const SnmpClient client(community, agent.port(), 300ms);

        // No answer gives an empty result, and only one request is sent, carrying the community
        // the client was given.
        QVERIFY(!waitTask(client.get(QStringLiteral("127.0.0.1"), askedOids())));
        QCOMPARE(agent.requests.size(), 1);
        QCOMPARE(agent.requests.first().community, community);
    }
};

// QTEST_MAIN supplies main and the application object; the moc include is needed because the
// Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestSnmp)
#include "tst_snmp.moc"
