/*
 * Tests two separate pieces: ScannerText::clean and ScanBurstDetector. The clean rows pair raw
 * scanner output with the text that should remain. A leading identifier of ']', an ASCII letter
 * and a digit is stripped, ASCII control characters are removed, and everything else is kept. The
 * burst rows script timed key presses, Enter, silences and interrupts, and feed them through run()
 * in Capture or Observe mode, with the submit-without-Enter switch on or off. They then compare
 * the outcomes that ask for action. holdingAndWaiting checks the polling contract: pending,
 * replayable and nextCheckAfter.
 */
#include "base/scanner_text.h"
#include "modules/scanner/scan_burst_detector.h"

#include <QTest>

namespace {
using Action = ScanBurstDetector::Action;
using Mode = ScanBurstDetector::Mode;

// Scan and Unfinished carry their text in the label, so rows check what was read as well as what
// was decided; None maps to an empty string, which run() filters out.
QString describe(const ScanBurstDetector::Outcome &outcome)
{
    switch (outcome.action) {
    case Action::None:
        return {};
    case Action::Replay:
        return QStringLiteral("replay");
    case Action::Scan:
        return QStringLiteral("scan:") + outcome.text;
    case Action::SubmitField:
        return QStringLiteral("field");
    case Action::Unfinished:
        return QStringLiteral("unfinished:") + outcome.text;
    case Action::TooLong:
        return QStringLiteral("too long");
    }
    // Only reached if the action holds a value outside the listed enumerators; "?" then makes the
    // row fail visibly.
    return QStringLiteral("?");
}

// Steps, one per entry, fields split by "|":
//   "type|TEXT|START|STEP"  one key per character of TEXT, at START, START+STEP, ...
//   "enter|T"               Enter at T
//   "silence|MS"            the caller's timer: no key for MS since the last one
//   "interrupt"             an arrow or function key
// Returns the outcomes that ask for something, in order.
QStringList run(ScanBurstDetector &detector, const QStringList &steps, Mode mode)
{
    QStringList outcomes;
    // None outcomes are dropped, so each expected list holds only the outcomes that ask the caller
    // to act.
    const auto note = [&](const ScanBurstDetector::Outcome &outcome) {
        if (outcome.action != Action::None)
            outcomes << describe(outcome);
    };
    for (const QString &step : steps) {
        const QStringList parts = step.split(QLatin1Char('|'));
        if (parts[0] == QLatin1String("type")) {
            const qint64 start = parts[2].toLongLong();
            const qint64 gap = parts[3].toLongLong();
            // For example, "type|ABCD|0|35" presses A at 0, B at 35, C at 70 and D at 105.
            for (qsizetype i = 0; i < parts[1].size(); ++i)
                note(detector.press(parts[1].mid(i, 1), start + i * gap, mode));
        } else if (parts[0] == QLatin1String("enter")) {
            note(detector.enter(parts[1].toLongLong()));
        } else if (parts[0] == QLatin1String("silence")) {
            note(detector.silence(parts[1].toLongLong()));
        } else if (parts[0] == QLatin1String("interrupt")) {
            note(detector.interrupt());
        } else {
            // A misspelled step aborts the run instead of being skipped silently, which would let
            // a row pass for the wrong reason.
            qFatal("unknown step %s", qPrintable(step));
        }
    }
    return outcomes;
}

// Shared by the clean rows and the burst rows, so the same ticket address is checked both ways.
const QString escortTicket = QStringLiteral("https://app.quorvel.example/proxy/api/download/visitor/v-1/invitation?type=escort&escort=2");
} // namespace

// The scanner text rule, and how a burst of keys is told from a person typing.
class TestScannerText : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void clean_data()
    {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("expected");
        // Codes the station reads pass unchanged.
        QTest::newRow("visitor code") << "QV-SINGLE-0001" << "QV-SINGLE-0001";
        QTest::newRow("escort ticket address") << escortTicket << escortTicket;
        QTest::newRow("main guest ticket address") << "https://app.quorvel.example/t/v-1?type=main" << "https://app.quorvel.example/t/v-1?type=main";
        QTest::newRow("value card") << "T:QV-VALUE-0006" << "T:QV-VALUE-0006";
        // A space is not a control character, so blanks and letter case survive.
        QTest::newRow("blanks and case stay") << " Qv single 0001 " << " Qv single 0001 ";
        QTest::newRow("non-Latin letters and emoji") << QStringLiteral("ГОСТЬ-日本-\U0001F600") << QStringLiteral("ГОСТЬ-日本-\U0001F600");
        // U+0085 is a control character outside ASCII; only ASCII controls are removed.
        QTest::newRow("C1 control is no ASCII control") << QStringLiteral("QV\u0085X") << QStringLiteral("QV\u0085X");
        // What scanners add.
        QTest::newRow("QR identifier, CR LF") << "]Q1QV-SINGLE-0001\r\n" << "QV-SINGLE-0001";
        QTest::newRow("Code 128 identifier") << "]C0QV-SINGLE-0001" << "QV-SINGLE-0001";
        // The "]d2" identifier and both GS characters go, joining the fields into one string.
        QTest::newRow("GS1 DataMatrix with GS between fields") << "]d20104012345678901\x1d" "10ABC\x1d" << "010401234567890110ABC";
        QTest::newRow("identifier before an escort ticket") << "]Q1" + escortTicket + "\r" << escortTicket;
        QTest::newRow("RS, EOT, TAB, DEL") << "QV\x1e-\x04" "1\t2\x7f" << "QV-12";
        QTest::newRow("NUL") << QString::fromUtf8("QV\0X", 4) << "QVX";
        // Controls are removed before the identifier is checked, so an identifier behind STX still
        // counts as leading.
        QTest::newRow("control before the identifier") << "\x02]Q1QV-1" << "QV-1";
        // Only one identifier is stripped; a second one stays as part of the code.
        QTest::newRow("only one identifier") << "]Q1]Q1QV-1" << "]Q1QV-1";
        // Not an identifier: kept.
        QTest::newRow("identifier too short") << "]Q" << "]Q";
        QTest::newRow("two letters") << "]QXCODE" << "]QXCODE";
        QTest::newRow("digit first") << "]11CODE" << "]11CODE";
        QTest::newRow("not leading") << "X]Q1CODE" << "X]Q1CODE";
        QTest::newRow("non-ASCII letter") << QStringLiteral("]Ä1CODE") << QStringLiteral("]Ä1CODE");
        // Nothing left.
        QTest::newRow("identifier alone") << "]Q1" << "";
        QTest::newRow("suffix alone") << "\r\n" << "";
    }
    void clean()
    {
        QFETCH(QString, raw);
        QFETCH(QString, expected);
        QCOMPARE(ScannerText::clean(raw), expected);
    }

    void bursts_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<bool>("observe");
        QTest::addColumn<bool>("withoutEnter");
        QTest::addColumn<QStringList>("expected");
        // longCode is far over the limit; longest sits exactly at ScannerText::maxRawLength and
        // must still scan whole.
        const QString longCode(10000, QLatin1Char('Q'));
        const QString longest(ScannerText::maxRawLength, QLatin1Char('Q'));
        const QString ticket = escortTicket;

        // The 14 keys arrive 4 ms apart, so the last lands at 52 and Enter follows 8 ms later.
        QTest::newRow("burst with Enter") << QStringList{"type|QV-SINGLE-0001|0|4", "enter|60"} << false << false
                                          << QStringList{"scan:QV-SINGLE-0001"};
        // D lands at 105 and Enter at 140: gaps of exactly 35 ms still count as a burst.
        QTest::newRow("gaps right at the limit") << QStringList{"type|ABCD|0|35", "enter|140"} << false << false << QStringList{"scan:ABCD"};
        // The detector does not clean; the identifier and the tab are reported as typed, and
        // removing them is ScannerText's job.
        QTest::newRow("prefix and suffix come as typed") << QStringList{"type|]Q1QV-1\t|0|3", "enter|30"} << false << false
                                                         << QStringList{"scan:]Q1QV-1\t"};
        // Keys arrive 2 ms apart from 1000, and Enter comes 2 ms after the last key.
        QTest::newRow("ticket address") << QStringList{"type|" + ticket + "|1000|2", "enter|" + QString::number(1000 + 2 * ticket.size())}
                                        << false << false << QStringList{"scan:" + ticket};
        // Every key ends up in its own run, so four keys give four replays, and the Enter scans
        // nothing.
        QTest::newRow("slow typist") << QStringList{"type|abcd|0|150", "enter|600"} << false << false
                                     << QStringList{"replay", "replay", "replay", "replay"};
        // With the switch on, a silence after a single slow key still replays it; it does not
        // submit it.
        QTest::newRow("slow typist, pause after each key") << QStringList{"type|a|0|0", "silence|400", "type|b|500|0", "silence|400", "enter|1000"}
                                                          << false << true << QStringList{"replay", "replay"};
        // B lands at 5 and C at 41, a 36 ms gap: AB is replayed, and CD is then too short to be a
        // scan when Enter comes.
        QTest::newRow("one gap too long") << QStringList{"type|AB|0|5", "type|CD|41|5", "enter|51"} << false << false
                                          << QStringList{"replay", "replay"};
        // x is replayed once the burst begins 400 ms later; the burst's last key lands at 430, 5
        // ms before Enter.
        QTest::newRow("person, then a scan") << QStringList{"type|x|0|0", "type|QV-1234|400|5", "enter|435"} << false << false
                                             << QStringList{"replay", "scan:QV-1234"};
        QTest::newRow("scan, then a person") << QStringList{"type|QV-1234|0|5", "enter|35", "type|y|600|0", "silence|150"} << false << false
                                             << QStringList{"scan:QV-1234", "replay"};
        // Three keys fall short of the minimum length, so even a fast run with Enter is replayed.
        QTest::newRow("three quick keys are a person's") << QStringList{"type|abc|0|5", "enter|15"} << false << false
                                                         << QStringList{"replay"};
        // CD is stamped earlier than B, so the held AB is replayed and CD starts a new run.
        QTest::newRow("clock going backwards starts anew") << QStringList{"type|AB|100|5", "type|CD|50|5", "enter|60"} << false << false
                                                           << QStringList{"replay", "replay"};
        QTest::newRow("arrow key inside a person's keys") << QStringList{"type|ab|0|5", "interrupt"} << false << false << QStringList{"replay"};
        // D lands at 15 and Enter at 200, too late to close the burst, so its text goes to the
        // field unfinished.
        QTest::newRow("Enter late: burst goes to the field") << QStringList{"type|ABCD|0|5", "enter|200"} << false << false
                                                            << QStringList{"unfinished:ABCD"};
        // With the switch off, silence never submits; the long silence hands the burst to the
        // field.
        QTest::newRow("no Enter, switch off: into the field") << QStringList{"type|ABCD|0|5", "silence|100", "silence|400"} << false << false
                                                              << QStringList{"unfinished:ABCD"};
        // At 299 ms of silence nothing happens; at 300 the burst is scanned, which places the
        // pause at 300 ms.
        QTest::newRow("no Enter, switch on: waits for the pause") << QStringList{"type|ABCD|0|5", "silence|100", "silence|299", "silence|300"}
                                                                  << false << true << QStringList{"scan:ABCD"};
        // A key arriving before the pause spoils the burst: it goes to the field, and the late key
        // is replayed.
        QTest::newRow("switch on, a key before the pause") << QStringList{"type|ABCD|0|5", "silence|100", "type|e|200|0", "silence|400"}
                                                           << false << true << QStringList{"unfinished:ABCD", "replay"};
        // The switch only adds a way to submit; Enter still scans.
        QTest::newRow("switch on, Enter still counts") << QStringList{"type|ABCD|0|5", "enter|20"} << false << true << QStringList{"scan:ABCD"};
        // Over the limit, the result is TooLong whether the run ends with Enter or with a pause,
        // and whatever the switch.
        QTest::newRow("10,000 characters with Enter") << QStringList{"type|" + longCode + "|0|1", "enter|10000"} << false << false
                                                      << QStringList{"too long"};
        QTest::newRow("10,000 characters, pause") << QStringList{"type|" + longCode + "|0|1", "silence|400"} << false << true
                                                  << QStringList{"too long"};
        QTest::newRow("10,000 characters, no switch") << QStringList{"type|" + longCode + "|0|1", "silence|400"} << false << false
                                                      << QStringList{"too long"};
        // A run of exactly maxRawLength characters is scanned whole.
        QTest::newRow("longest kept whole") << QStringList{"type|" + longest + "|0|1", "enter|" + QString::number(longest.size())} << false
                                            << false << QStringList{"scan:" + longest};
        // Keys the scanner field types itself are only watched.
        QTest::newRow("field: burst, pause, switch on") << QStringList{"type|QV-1234|0|5", "silence|300"} << true << true
                                                        << QStringList{"field"};
        // In Observe mode the keys are already in the field; with the switch off, the detector
        // asks for nothing.
        QTest::newRow("field: burst, pause, switch off") << QStringList{"type|QV-1234|0|5", "silence|300"} << true << false << QStringList{};
        // After Enter the field has submitted by itself, so the later pause adds nothing.
        QTest::newRow("field: burst with Enter") << QStringList{"type|QV-1234|0|5", "enter|35", "silence|400"} << true << true
                                                 << QStringList{};
        QTest::newRow("field: slow typist, switch on") << QStringList{"type|abcdef|0|120", "silence|400"} << true << true << QStringList{};
        // Slow keys after the burst mean a person is typing, so the pause does not submit the
        // field.
        QTest::newRow("field: burst, then slow keys") << QStringList{"type|QV-1234|0|5", "type|xy|200|150", "silence|400"} << true << true
                                                      << QStringList{};
        // Observe mode asks for a field submit even at 10,000 characters; TooLong is only reported
        // in Capture mode.
        QTest::newRow("field: 10,000 characters, pause") << QStringList{"type|" + longCode + "|0|1", "silence|300"} << true << true
                                                         << QStringList{"field"};
    }
    void bursts()
    {
        QFETCH(QStringList, steps);
        QFETCH(bool, observe);
        QFETCH(bool, withoutEnter);
        QFETCH(QStringList, expected);
        ScanBurstDetector detector;
        // The switch has to be set before the steps run, because silences decide differently
        // depending on it.
        detector.setSubmitWithoutEnter(withoutEnter);
        QCOMPARE(run(detector, steps, observe ? Mode::Observe : Mode::Capture), expected);
        // Every decided run is closed: nothing stays held.
        if (!expected.isEmpty() && !steps.last().startsWith(QLatin1String("type")))
            QVERIFY(!detector.pending());
    }

    // The caller keeps copies of held keys only while a run may still be a person's, and asks
    // again after the settle time, or after the pause when a burst may still be submitted.
    void holdingAndWaiting()
    {
        ScanBurstDetector detector;
        const ScanBurstDetector::Thresholds &limits = detector.thresholds();
        // -1 means no timer is needed while nothing is held.
        QCOMPARE(detector.nextCheckAfter(0), -1);
        detector.press(QStringLiteral("A"), 0, Mode::Capture);
        // A single key may still be a person's, so it is held for replay and rechecked after
        // settleMs.
        QVERIFY(detector.replayable());
        QCOMPARE(detector.nextCheckAfter(0), limits.settleMs);
        // One millisecond short of the settle time, nothing is released.
        QCOMPARE(run(detector, {"silence|" + QString::number(limits.settleMs - 1)}, Mode::Capture), QStringList());
        // Filling the run to minLength keys, 1 ms apart, turns it into a burst candidate: still
        // pending but no longer replayable.
        for (int i = 1; i < limits.minLength; ++i)
            detector.press(QStringLiteral("B"), i, Mode::Capture);
        QVERIFY(detector.pending());
        QVERIFY(!detector.replayable());
        detector.setSubmitWithoutEnter(true);
        QCOMPARE(detector.nextCheckAfter(0), limits.pauseMs);
        // The wait counts from the time given: once settleMs has passed, pauseMs - settleMs
        // remains.
        QCOMPARE(detector.nextCheckAfter(limits.settleMs), limits.pauseMs - limits.settleMs);
        // reset drops the held run, so no timer is needed again.
        detector.reset();
        QVERIFY(!detector.pending());
        QCOMPARE(detector.nextCheckAfter(0), -1);
    }
};

// The detector and ScannerText need no GUI, so a GUI-less application is enough.
QTEST_GUILESS_MAIN(TestScannerText)
#include "tst_scanner_text.moc"
