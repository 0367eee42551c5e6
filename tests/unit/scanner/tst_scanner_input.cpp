/*
 * Checks how ScannerInputService::extractExplicitGuest reads a guest marker out of scanned text.
 * Each data row pairs a scanned string with a label. The test sets up a fresh locator for each
 * row, calls the service, and turns the result into one of "none", "main", "escort n" or "fails",
 * so that a single comparison covers an empty optional, both kinds of guest and a thrown
 * FormatException. The rows cover markers anywhere in the text, main winning over escort, case
 * sensitivity, signs, and numbers that do not parse.
 */
#include "di/locator.h"
#include "base/exceptions.h"
#include "services/local/scanner_input_service.h"
#include "test_environment.h"

#include <QTest>

class TestScannerInput : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // expected: "none", "main", "escort <n>" or "fails".
    void extractExplicitGuest_data()
    {
        QTest::addColumn<QString>("scanned");
        QTest::addColumn<QString>("expected");
        // A real ticket address, used as the base that most rows append their query marker to.
        const QString ticket = QStringLiteral("https://app.quorvel.example/proxy/api/download/visitor/v-1/invitation");
        QTest::newRow("main guest's ticket") << ticket + "?type=main" << "main";
        QTest::newRow("third escort") << ticket + "?type=escort&escort=2" << "escort 2";
        // The number comes back exactly as written; nothing here checks its range.
        QTest::newRow("negative number is read, not judged") << ticket + "?type=escort&escort=-1" << "escort -1";
        QTest::newRow("plus sign") << ticket + "?type=escort&escort=+3" << "escort 3";
        QTest::newRow("marker in the middle, main text after") << "X?type=main&lang=de" << "main";
        // With both markers present, main is reported, whichever comes first.
        QTest::newRow("both markers: main wins") << "?type=escort&escort=1?type=main" << "main";
        QTest::newRow("no marker") << "QV-HOLDER-0006" << "none";
        QTest::newRow("marker in capitals is no marker") << ticket + "?TYPE=MAIN" << "none";
        // Anything after the number fails the whole read rather than being ignored.
        QTest::newRow("further parameter after the number") << ticket + "?type=escort&escort=1&lang=de" << "fails";
        QTest::newRow("nothing after the marker") << ticket + "?type=escort&escort=" << "fails";
        QTest::newRow("trailing blank") << ticket + "?type=escort&escort=1 " << "fails";
        // A number beyond the integer range throws FormatException instead of wrapping or
        // clamping.
        QTest::newRow("too large for a number") << ticket + "?type=escort&escort=99999999999999999999" << "fails";
        QTest::newRow("non-ASCII digits") << ticket + QStringLiteral("?type=escort&escort=١") << "fails";
    }
    void extractExplicitGuest()
    {
        QFETCH(QString, scanned);
        QFETCH(QString, expected);
        // Each row builds its own environment and locator, so every call reaches a fresh service.
        TestEnvironment env;
        env.setupLocator();
        QString actual;
        try {
            const std::optional<ExplicitGuest> guest = getIt<ScannerInputService>().extractExplicitGuest(scanned);
            // The "main with number" label keeps a main result that carries an escort number from
            // passing as plain "main".
            actual = !guest ? QStringLiteral("none")
                : guest->isEscort ? QStringLiteral("escort %1").arg(guest->escortNr.value())
                                  : (guest->escortNr ? QStringLiteral("main with number") : QStringLiteral("main"));
        } catch (const FormatException &) {
            actual = QStringLiteral("fails");
        }
        QCOMPARE(actual, expected);
    }
};

QTEST_GUILESS_MAIN(TestScannerInput)
#include "tst_scanner_input.moc"
