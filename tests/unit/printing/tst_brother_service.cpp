/*
 * Tests the label-printer service against a fake driver taken from the locator. Each test builds a
 * TestEnvironment, stores BrotherSettings in BrotherModel, scripts what the driver's discovery
 * finds or on which page it fails, awaits printPDF, and then reads the driver's journal, the
 * snackbar notices and the log. The checks cover the pages printed, paired connects and
 * disconnects, the settings record handed to the driver, and the owner-only folder that holds the
 * document and is emptied afterwards. init and cleanup compare the print_*.pdf files in the system
 * temp folder, so no test may leave one there.
 */
#include "di/locator.h"
#include "fake_http_client.h"
#include "fake_label_printer_driver.h"
#include "memory_key_value_store.h"
#include "pdf_fixtures.h"
#include "services/hardware/brother_service.h"
#include "services/hardware/print_service.h"
#include "services/local/snackbar_service.h"
#include "services/settings/scanner_settings_service.h"
#include "states/brother_model.h"
#include "test_environment.h"
#include "wait_task.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

namespace {
// The static_cast relies on the locator holding the fake driver as LabelPrinterDriver; every
// caller here runs after env.setupLocator().
FakeLabelPrinterDriver &driver()
{
    return static_cast<FakeLabelPrinterDriver &>(getIt<LabelPrinterDriver>());
}

// The first argument of each snackBarRequested emission, in order of emission.
QStringList noticeTexts(const QSignalSpy &spy)
{
    QStringList result;
    for (const QList<QVariant> &args : spy)
        result.append(args.at(0).toString());
    return result;
}

// File names only, taken directly from the system temp folder, so cleanup compares the same kind
// of list that init stored.
QStringList printTempFiles()
{
    return QDir(QDir::tempPath()).entryList({QStringLiteral("print_*.pdf")}, QDir::Files);
}

// Paper id "14" turns into labelIndex 14 in the record, and the model's 15 is logged as the
// default paper. A paper id that is no number, such as "A7", leaves labelIndex at -1.
BrotherSettings settingsFor(LabelPort port, const QString &paper = QStringLiteral("14"))
{
    BrotherSettings settings;
    settings.model = {QStringLiteral("QL_820NWB"), 15};
    settings.connectionTyp = port;
    // Every port other than NET gets the MAC-style address.
    settings.printerAddress = port == LabelPort::NET ? QStringLiteral("10.1.2.3") : QStringLiteral("AA:BB:CC:00:11:22");
    settings.printMode = LabelPrintMode::SCALE;
    settings.autoCut = false;
    settings.alignment = LabelAlign::RIGHT;
    settings.orientation = LabelOrientation::LANDSCAPE;
    settings.paperFormatId = paper;
    return settings;
}
} // namespace

class TestBrotherService : public QObject
{
    Q_OBJECT
private:
    // Temporary files left by earlier runs or by other programs are not ours to judge.
    QStringList _tempBefore;

private Q_SLOTS:
    // Taken before every test function, so print files that were already there are ignored.
    void init() { _tempBefore = printTempFiles(); }
    // Runs after every test function, including failed ones: any print_*.pdf added since init
    // fails the test.
    void cleanup() { QCOMPARE(printTempFiles(), _tempBefore); }

    // errorPage 0 means no page fails. printed lists the pages the driver reached: an error on
    // page 2 of 3 gives {1, 2}, because printing stops after the failing page. Every row sees the
    // connecting and sent notices first, then success or failure.
    void printsEveryPage_data()
    {
        QTest::addColumn<int>("pages");
        QTest::addColumn<int>("errorPage");
        QTest::addColumn<QList<int>>("printed");
        QTest::addColumn<QStringList>("expectedNotices");
        QTest::addColumn<QString>("line");
        QTest::newRow("three pages") << 3 << 0 << QList<int>{1, 2, 3}
                                     << QStringList{"Verbinde mit Drucker...", "Druckauftrag verschickt!", "Druck Erfolgreich!"}
                                     << "[INFO]: [BrotherService]: printUsingBrother(): printed page 3: ERROR_NONE";
        QTest::newRow("error on page 2 of 3") << 3 << 2 << QList<int>{1, 2}
                                              << QStringList{"Verbinde mit Drucker...", "Druckauftrag verschickt!", "Fehler beim drucken!"}
                                              << "[ERROR]: [BrotherService]: printUsingBrother(): Error: Printing failed: Exception: Error while printing page 2: ERROR_PAPER_EMPTY";
        // With one page, the failing page is the last one, and the log shows the page line with
        // its error code.
        QTest::newRow("error on page 1") << 1 << 1 << QList<int>{1}
                                         << QStringList{"Verbinde mit Drucker...", "Druckauftrag verschickt!", "Fehler beim drucken!"}
                                         << "printUsingBrother(): printed page 1: ERROR_PAPER_EMPTY";
    }
    void printsEveryPage()
    {
        QFETCH(int, pages);
        QFETCH(int, errorPage);
        QFETCH(QList<int>, printed);
        QFETCH(QStringList, expectedNotices);
        QFETCH(QString, line);
        TestEnvironment env;
        env.setupLocator();
        env.startLogging();
        getIt<BrotherModel>().setSettings(settingsFor(LabelPort::NET));
        // Discovery lists one network printer at the typed address 10.1.2.3.
        driver().netFound = {NetLabelPrinter{QStringLiteral("QL-820NWB"), QStringLiteral("K1"), QStringLiteral("10.1.2.3"),
                                             QStringLiteral("00:11"), QStringLiteral("BRN1"), QStringLiteral("Halle")}};
        // Row value 0 means no error, so nothing is scripted.
        if (errorPage)
            driver().journal->pageErrors.insert(errorPage, QStringLiteral("ERROR_PAPER_EMPTY"));
        // The spy is created before the print, so it records every notice of this print.
        QSignalSpy spy(&getIt<SnackbarService>(), &SnackbarService::snackBarRequested);
        const QByteArray pdf = makePdf(pages);

        waitTask(getIt<BrotherService>().printPDF(pdf));

        QCOMPARE(noticeTexts(spy), expectedNotices);
        QCOMPARE(driver().journal->pages, printed);
        const QString log = logText();
        QVERIFY2(log.contains(line), qPrintable(log));
        // The driver got the document, in a temporary file that is gone afterwards.
        QCOMPARE(driver().journal->fileBytes, pdf);
        // The path is kept from when the driver had the file; it must no longer exist after the
        // print.
        const QFileInfo document(driver().journal->filePath);
        QVERIFY(document.fileName().startsWith(QStringLiteral("print_")));
        QVERIFY(!document.exists());
        // It waited in a folder nobody else can open, which is empty again.
        QCOMPARE(document.absolutePath(), BrotherService::privatePrintFolder());
        // All group and other bits; the folder's permissions masked by them must be empty, which
        // means owner-only.
        const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
            | QFileDevice::WriteOther | QFileDevice::ExeOther;
        QCOMPARE(QFileInfo(document.absolutePath()).permissions() & others, QFileDevice::Permissions());
        QVERIFY(QDir(document.absolutePath()).isEmpty());
        // Exactly one connect and one disconnect, also in the rows where a page fails.
        QCOMPARE(driver().journal->connects, 1);
        QCOMPARE(driver().journal->disconnects, 1);
        // The record the driver was given: the stored settings and what discovery filled in.
        QCOMPARE(driver().discoveredModels, QList<QStringList>{QStringList{QStringLiteral("QL-820NWB")}});
        // It prints to the typed address: no wait for the network's announcements.
        QCOMPARE(driver().netSearches, QList<LabelPrinterDriver::NetSearch>{LabelPrinterDriver::NetSearch::TypedAddress});
        QCOMPARE(driver().journal->applied.size(), 1);
        const LabelPrinterSettings record = driver().journal->applied.first();
        QCOMPARE(record.port, LabelPort::NET);
        QCOMPARE(record.ipAddress, QStringLiteral("10.1.2.3"));
        QCOMPARE(record.model.name, QStringLiteral("QL_820NWB"));
        QCOMPARE(record.labelIndex, 14);
        QCOMPARE(record.printMode, LabelPrintMode::SCALE);
        QCOMPARE(record.autoCut, false);
        QCOMPARE(record.align, LabelAlign::RIGHT);
        QCOMPARE(record.orientation, LabelOrientation::LANDSCAPE);
        // 15 is the model's own value, kept apart from the labelIndex 14 that comes from the paper
        // id.
        QVERIFY(log.contains(QStringLiteral("printUsingBrother(): default paper: 15")));
    }

    // Discovery outcomes never stop the print; they only decide how much of the record is filled.
    void discovery_data()
    {
        // found makes the fake discovery list a printer, and failure is the text discovery fails
        // with. ip, mac and labelIndex are what the applied record must hold. In every row they
        // stay empty and -1, and the one page still prints.
        QTest::addColumn<BrotherSettings>("settings");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("ip");
        QTest::addColumn<QString>("mac");
        QTest::addColumn<int>("labelIndex");
        QTest::addColumn<QString>("line");
        QTest::newRow("net: nothing found") << settingsFor(LabelPort::NET) << false << "" << "" << "" << -1
                                            << "[INFO]: [BrotherService]: printUsingBrother(): printers: []";
        // Discovery failing is logged as a Net Mode error, not as a print failure.
        QTest::newRow("net: discovery fails") << settingsFor(LabelPort::NET) << true << "no network" << "" << "" << -1
                                              << "[ERROR]: [BrotherService]: printUsingBrother(): Error printing in Net Mode: Exception: no network";
        // A printer is found, but the paper id "A7" does not parse, so the record keeps labelIndex
        // -1.
        QTest::newRow("net: paper not a number") << settingsFor(LabelPort::NET, QStringLiteral("A7")) << true << "" << "" << "" << -1
                                                 << "printUsingBrother(): Error printing in Net Mode: Exception: Invalid paperFormatId: A7";
        // A Bluetooth printer is listed, yet the desktop lacks the permission; this is logged as
        // an error and the page prints all the same.
        QTest::newRow("bluetooth: not permitted on the desktop") << settingsFor(LabelPort::BLUETOOTH) << true << "" << "" << "" << -1
                                                                 << "[ERROR]: [BrotherService]: printUsingBrother(): Error while printing in Bluetooth Mode: Exception: Missing permissions for bluetooth";
    }
    void discovery()
    {
        QFETCH(BrotherSettings, settings);
        QFETCH(bool, found);
        QFETCH(QString, failure);
        QFETCH(QString, ip);
        QFETCH(QString, mac);
        QFETCH(int, labelIndex);
        QFETCH(QString, line);
        TestEnvironment env;
        env.setupLocator();
        env.startLogging();
        getIt<BrotherModel>().setSettings(settings);
        if (found) {
            // This network entry carries only a model and the address; the other fields are empty.
            driver().netFound = {NetLabelPrinter{QStringLiteral("QL-820NWB"), {}, QStringLiteral("10.1.2.3"), {}, {}, {}}};
            driver().bluetoothFound = {BluetoothLabelPrinter{QStringLiteral("QL-820NWB"), QStringLiteral("AA:BB")}};
        }
        driver().discoveryFailure = failure;
        QSignalSpy spy(&getIt<SnackbarService>(), &SnackbarService::snackBarRequested);
        waitTask(getIt<BrotherService>().printPDF(makePdf(1)));
        QVERIFY2(logText().contains(line), qPrintable(logText()));
        QCOMPARE(driver().journal->applied.size(), 1);
        QCOMPARE(driver().journal->applied.first().ipAddress, ip);
        QCOMPARE(driver().journal->applied.first().macAddress, mac);
        QCOMPARE(driver().journal->applied.first().labelIndex, labelIndex);
        // In every row the single page reaches the driver and the last notice reports success.
        QCOMPARE(driver().journal->pages, QList<int>{1});
        QCOMPARE(noticeTexts(spy).last(), QStringLiteral("Druck Erfolgreich!"));
    }

    // Ports other than NET and BLUETOOTH.
    void otherConnectionsStopAfterConnecting_data()
    {
        QTest::addColumn<LabelPort>("port");
        QTest::newRow("USB") << LabelPort::USB;
        QTest::newRow("BLE") << LabelPort::BLE;
        QTest::newRow("FILE") << LabelPort::FILE;
    }
    // For these ports the print ends after the connecting notice: no record is applied and no
    // connection is opened.
    void otherConnectionsStopAfterConnecting()
    {
        QFETCH(LabelPort, port);
        TestEnvironment env;
        env.setupLocator();
        getIt<BrotherModel>().setSettings(settingsFor(port));
        QSignalSpy spy(&getIt<SnackbarService>(), &SnackbarService::snackBarRequested);
        waitTask(getIt<BrotherService>().printPDF(makePdf(1)));
        QCOMPARE(noticeTexts(spy), QStringList{QStringLiteral("Verbinde mit Drucker...")});
        QVERIFY(driver().journal->applied.isEmpty());
        QCOMPARE(driver().journal->connects, 0);
    }

    // A body that is no PDF fails at the page count, after the connection was opened: closed and
    // removed all the same.
    void corruptDocument()
    {
        TestEnvironment env;
        env.setupLocator();
        env.startLogging();
        getIt<BrotherModel>().setSettings(settingsFor(LabelPort::NET));
        QSignalSpy spy(&getIt<SnackbarService>(), &SnackbarService::snackBarRequested);
        // The bytes begin with a PDF header but hold no pages, so reading the page count fails.
        waitTask(getIt<BrotherService>().printPDF(QByteArray("%PDF-1.4\nnot really a document")));
        QCOMPARE(noticeTexts(spy).last(), QStringLiteral("Fehler beim drucken!"));
        // No page was printed, yet the one connection that was opened was also closed.
        QVERIFY(driver().journal->pages.isEmpty());
        QCOMPARE(driver().journal->connects, 1);
        QCOMPARE(driver().journal->disconnects, 1);
        QVERIFY(logText().contains(QStringLiteral("printUsingBrother(): Error: Printing failed: Exception: Not a readable PDF")));
    }

    // The print service waits for the label printer: its flag holds until the last page.
    void printServiceWaitsForTheLabelPrinter()
    {
        TestEnvironment env;
        // The label URL below lies under this stored domain, which is written before setupLocator.
        env.store().setString(QStringLiteral("current_domain"), QStringLiteral("https://guests.example/"));
        env.setupLocator();
        env.startLogging();
        ScannerSettings scanner;
        // In brother mode, PrintService hands the downloaded PDF to the label printer.
        scanner.printMode = PrintMode::brother;
        waitTask(getIt<ScannerSettingsService>().setScannerSettings(scanner));
        getIt<BrotherModel>().setSettings(settingsFor(LabelPort::NET));
        const QString url = QStringLiteral("https://guests.example/proxy/api/public/labels/x");
        // The fake HTTP client answers the GET with a two-page PDF.
        env.http().on("GET", url, HttpResponse{200, {}, makePdf(2)});
        waitTask(getIt<PrintService>().printUsingAppSettings(url, AnswerPurpose::labelPdf));
        // QList<int>{1, 2} is in parentheses so its comma does not split the macro's arguments.
        QCOMPARE(driver().journal->pages, (QList<int>{1, 2}));
        const QString log = logText();
        // The print service logs its end only after the label printer logged page 2.
        QVERIFY(log.indexOf(QStringLiteral("printed page 2")) < log.indexOf(QStringLiteral("printFromPdfBytes(): end")));
    }
};

// Gives the test an application object and the event loop that the awaited tasks and the signal
// spies run on.
QTEST_MAIN(TestBrotherService)
#include "tst_brother_service.moc"
