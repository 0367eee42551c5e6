/*
 * Unit tests for stored print settings, the silent print model, printer picking, stored Brother
 * label settings, name tag addresses and PDF page counting. Each test builds its own
 * TestEnvironment, may write a record into its key-value store, then calls setupLocator and
 * reaches services and models through getIt. The record has to be written before setupLocator,
 * because SilentPrintModel and BrotherModel load their settings when they are created there. A
 * FakePrintSystem stands in for the print system: a test sets pickAnswer to choose what the
 * printer picker returns and reads pickerShown to count how often the picker opened.
 */
#include "busy_worker_pool.h"
#include "config/my_config.h"
#include "di/locator.h"
#include "fake_http_client.h"
#include "fake_print_system.h"
#include "memory_key_value_store.h"
#include "pdf_fixtures.h"
#include "base/exceptions.h"
#include "services/hardware/print_service.h"
#include "services/local/pdf_service.h"
#include "services/quorvel/name_tag_service.h"
#include "services/settings/brother_settings_service.h"
#include "services/settings/print_settings_service.h"
#include "states/brother_model.h"
#include "states/silent_print_model.h"
#include "fixtures.h"
#include "test_environment.h"
#include "wait_task.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>

namespace {
// The url differs from the name and the name holds a non-ASCII character, so a round trip that
// swapped the two fields or mangled the text would fail the comparisons.
Printer officePrinter()
{
    Printer printer;
    printer.url = QStringLiteral("Buero_Laser");
    printer.name = QStringLiteral("Büro Laser");
    printer.model = QStringLiteral("Laser 5000");
    printer.location = QStringLiteral("Empfang");
    printer.isDefault = true;
    return printer;
}

// Only valid while the test environment registers a FakePrintSystem as the PrintSystem;
// static_cast does no check at run time.
FakePrintSystem &printSystem()
{
    return static_cast<FakePrintSystem &>(getIt<PrintSystem>());
}
} // namespace

class TestPrintSettings : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The stored form is read by other installations: exact text, key order, printer as text.
    void printSettingsStoredForm_data()
    {
        QTest::addColumn<bool>("withPrinter");
        QTest::addColumn<bool>("landscape");
        QTest::addColumn<QString>("stored");
        // The printer row is compared with a fixture's exact text. The second row shows that an
        // absent printer is written as the string "null", not as JSON null.
        QTest::newRow("printer, landscape")
            << true << true
            << QString::fromUtf8(fixture(QStringLiteral("printing/print_settings_printer_landscape.json")));
        QTest::newRow("no printer") << false << false << "{\"printer\":\"null\",\"printLandscape\":false}";
    }
    void printSettingsStoredForm()
    {
        QFETCH(bool, withPrinter);
        QFETCH(bool, landscape);
        QFETCH(QString, stored);
        TestEnvironment env;
        env.setupLocator();
        PrintSettings settings;
        if (withPrinter)
            settings.printer = officePrinter();
        settings.printLandscape = landscape;
        waitTask(getIt<PrintSettingsService>().setPrintSettings(settings));
        // value_or(QString()) turns a missing key into a null string, so a missing key fails as a
        // text mismatch.
        QCOMPARE(env.store().getString(QStringLiteral("print_settings")).value_or(QString()), stored);
        // The written record must read back equal to what was set, so the stored text loses
        // nothing.
        QCOMPARE(waitTask(getIt<PrintSettingsService>().getPrintSettings()), settings);
    }

    void printSettingsReading_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("hasPrinter");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("isDefault");
        QTest::addColumn<bool>("available");
        QTest::addColumn<bool>("landscape");
        // A null QString means the key is never written (see the check in printSettingsReading),
        // which differs from storing empty text.
        QTest::newRow("nothing stored") << QString() << false << "" << false << false << false;
        // This row and the next three spell "no printer" four ways (text "null", JSON null, empty
        // text, key missing), and each must read as an absent printer while printLandscape still
        // comes through.
        QTest::newRow("printer text null") << "{\"printer\":\"null\",\"printLandscape\":true}" << false << "" << false << false << true;
        QTest::newRow("printer JSON null") << "{\"printer\":null,\"printLandscape\":false}" << false << "" << false << false << false;
        QTest::newRow("printer empty text") << "{\"printer\":\"\",\"printLandscape\":false}" << false << "" << false << false << false;
        QTest::newRow("printer missing") << "{\"printLandscape\":true}" << false << "" << false << false << true;
        // The expected name "ipp_q" is checked against a printer name that is null in the fixture,
        // and that printer reads as available.
        QTest::newRow("name null falls back to url")
            << QString::fromUtf8(fixture(QStringLiteral("printing/print_settings_name_null.json")))
            << true << "ipp_q" << false << true << false;
        QTest::newRow("flags as stored")
            << QString::fromUtf8(fixture(QStringLiteral("printing/print_settings_flags.json")))
            << true << "Etiketten" << true << false << true;
    }
    void printSettingsReading()
    {
        QFETCH(QString, stored);
        QFETCH(bool, hasPrinter);
        QFETCH(QString, name);
        QFETCH(bool, isDefault);
        QFETCH(bool, available);
        QFETCH(bool, landscape);
        TestEnvironment env;
        // Writing only non-null rows keeps the "nothing stored" case a truly missing key.
        if (!stored.isNull())
            env.store().setString(QStringLiteral("print_settings"), stored);
        // Must come after the store is written, or the model would be created before the record
        // exists and the last comparison would fail.
        env.setupLocator();
        const PrintSettings settings = waitTask(getIt<PrintSettingsService>().getPrintSettings());
        QCOMPARE(settings.printer.has_value(), hasPrinter);
        QCOMPARE(settings.printLandscape, landscape);
        if (hasPrinter) {
            QCOMPARE(settings.printer->name, name);
            QCOMPARE(settings.printer->isDefault, isDefault);
            QCOMPARE(settings.printer->available, available);
        }
        // The model loaded the same record when it was created.
        QCOMPARE(getIt<SilentPrintModel>().settings(), settings);
    }

    // The printer member is itself text that is parsed again; "{broken" fails that second parse.
    // The service throws FormatException, while the model, created from the same record, keeps a
    // default PrintSettings instead of failing.
    void damagedPrintSettingsLeaveTheModelEmpty()
    {
        TestEnvironment env;
        env.store().setString(QStringLiteral("print_settings"), QStringLiteral("{\"printer\":\"{broken\",\"printLandscape\":true}"));
        env.setupLocator();
        QVERIFY_THROWS_EXCEPTION(FormatException, waitTask(getIt<PrintSettingsService>().getPrintSettings()));
        QCOMPARE(getIt<SilentPrintModel>().settings(), PrintSettings());
    }

    void silentPrintModelStoresAndForgets()
    {
        TestEnvironment env;
        env.setupLocator();
        SilentPrintModel &model = getIt<SilentPrintModel>();
        QSignalSpy changed(&model, &SilentPrintModel::settingsChanged);
        PrintSettings settings;
        settings.printer = officePrinter();
        model.setSettings(settings);
        // Each change emits settingsChanged once; setSettings also writes the record, as the read
        // below shows.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(waitTask(getIt<PrintSettingsService>().getPrintSettings()), settings);

        // Forgetting is for this run only: the stored choice survives.
        model.forgetPrinter();
        QCOMPARE(changed.count(), 2);
        QVERIFY(!model.settings().printer);
        // The stored printer is still the one set above even though the model now has none.
        QCOMPARE(waitTask(getIt<PrintSettingsService>().getPrintSettings()).printer, settings.printer);
    }

    void pickSilentPrinter()
    {
        TestEnvironment env;
        PrintSettings stored;
        stored.printer = officePrinter();
        stored.printLandscape = true;
        // The seed uses the type's own toJsonText, so this test depends on the reading path and
        // not on a fixed text.
        env.store().setString(QStringLiteral("print_settings"), stored.toJsonText());
        env.setupLocator();

        // Cancelled: nothing changes.
        waitTask(getIt<PrintService>().pickSilentPrinter(nullptr));
        // pickAnswer has not been set, and the test treats the fake's default answer as a
        // cancelled pick; the picker still counts as shown once.
        QCOMPARE(printSystem().pickerShown, 1);
        QCOMPARE(getIt<SilentPrintModel>().settings(), stored);

        // Chosen: the new printer with the orientation kept, stored at once.
        Printer labels;
        labels.url = QStringLiteral("etiketten");
        labels.name = QStringLiteral("etiketten");
        // The next pick returns this printer.
        printSystem().pickAnswer = labels;
        waitTask(getIt<PrintService>().pickSilentPrinter(nullptr));
        QCOMPARE(getIt<SilentPrintModel>().settings().printer, std::optional<Printer>(labels));
        // Orientation comes from the stored record (landscape) and is not reset by picking a
        // printer.
        QVERIFY(getIt<SilentPrintModel>().settings().printLandscape);
        QCOMPARE(waitTask(getIt<PrintSettingsService>().getPrintSettings()).printer, std::optional<Printer>(labels));
    }

    void brotherSettingsReading_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("connection");
        QTest::addColumn<QString>("printMode");
        QTest::addColumn<QString>("alignment");
        QTest::addColumn<QString>("orientation");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("paper");
        // Defaults: the model is UNSUPPORTED, the address is absent (shown as "null") and the
        // paper id is "14"; empty text gives the same result as no record.
        QTest::newRow("nothing stored: defaults") << QString() << "UNSUPPORTED" << "BLUETOOTH" << "FIT_TO_PAPER" << "CENTER" << "PORTRAIT" << "null" << "14";
        QTest::newRow("empty text: defaults") << "" << "UNSUPPORTED" << "BLUETOOTH" << "FIT_TO_PAPER" << "CENTER" << "PORTRAIT" << "null" << "14";
        QTest::newRow("as stored")
            << "{\"model\":\"QL-1110NWB\",\"connectionTyp\":\"NET\",\"printerAddress\":\"10.0.0.7\",\"printMode\":\"SCALE\",\"autoCut\":false,\"alignment\":\"LEFT\",\"orientation\":\"LANDSCAPE\",\"paperFormatId\":\"3\"}"
            << "QL_1110NWB" << "NET" << "SCALE" << "LEFT" << "LANDSCAPE" << "10.0.0.7" << "3";
        // Each unknown value falls back on its own. An empty paperFormatId is kept as empty rather
        // than replaced by "14", and the lowercase "landscape" is not accepted.
        QTest::newRow("unknown texts fall back")
            << "{\"model\":\"XY-1\",\"connectionTyp\":\"WIFI\",\"printerAddress\":null,\"printMode\":\"STRETCH\",\"autoCut\":true,\"alignment\":\"TOP\",\"orientation\":\"landscape\",\"paperFormatId\":\"\"}"
            << "UNSUPPORTED" << "BLUETOOTH" << "FIT_TO_PAPER" << "CENTER" << "PORTRAIT" << "null" << "";
        // A leading "Brother " is dropped, and the read name uses an underscore where the stored
        // text has a hyphen.
        QTest::newRow("brand before the model")
            << "{\"model\":\"Brother QL-820NWB\",\"connectionTyp\":\"BLE\",\"printerAddress\":\"AA:BB:CC:DD:EE:FF\",\"printMode\":\"ORIGINAL\",\"autoCut\":true,\"alignment\":\"RIGHT\",\"orientation\":\"PORTRAIT\",\"paperFormatId\":\"14\"}"
            << "QL_820NWB" << "BLE" << "ORIGINAL" << "RIGHT" << "PORTRAIT" << "AA:BB:CC:DD:EE:FF" << "14";
        // Model text is matched from its start: a trailing suffix is accepted, but any other text
        // before the model gives UNSUPPORTED.
        QTest::newRow("model with a suffix") << "{\"model\":\"QL-820NWBc\"}" << "QL_820NWB" << "BLUETOOTH" << "FIT_TO_PAPER" << "CENTER" << "PORTRAIT" << "null" << "14";
        QTest::newRow("model not at the start") << "{\"model\":\"Label QL-820NWB\"}" << "UNSUPPORTED" << "BLUETOOTH" << "FIT_TO_PAPER" << "CENTER" << "PORTRAIT" << "null" << "14";
    }
    void brotherSettingsReading()
    {
        QFETCH(QString, stored);
        QFETCH(QString, model);
        QFETCH(QString, connection);
        QFETCH(QString, printMode);
        QFETCH(QString, alignment);
        QFETCH(QString, orientation);
        QFETCH(QString, address);
        QFETCH(QString, paper);
        TestEnvironment env;
        if (!stored.isNull())
            env.store().setString(QStringLiteral("brother_settings"), stored);
        env.setupLocator();
        const BrotherSettings settings = waitTask(getIt<BrotherSettingsService>().getBrotherSettings());
        QCOMPARE(settings.model.name, model);
        QCOMPARE(labelPortName(settings.connectionTyp), connection);
        QCOMPARE(labelPrintModeName(settings.printMode), printMode);
        QCOMPARE(labelAlignName(settings.alignment), alignment);
        QCOMPARE(labelOrientationName(settings.orientation), orientation);
        // value_or maps an absent address to "null" so one string column covers both cases.
        QCOMPARE(settings.printerAddress.value_or(QStringLiteral("null")), address);
        QCOMPARE(settings.paperFormatId, paper);
        // The model created in setupLocator holds the same settings the service reads.
        QCOMPARE(getIt<BrotherModel>().settings(), std::optional<BrotherSettings>(settings));
    }

    void brotherSettingsWrittenForm()
    {
        TestEnvironment env;
        env.setupLocator();
        // Starts from the configured defaults, so the fields left unchanged (print mode,
        // alignment, paper id, autoCut) show up in the written text with their default values.
        BrotherSettings settings = MyConfig::brotherSettings();
        QCOMPARE(settings.autoCut, true);
        settings.model = {QStringLiteral("QL_820NWB"), 15};
        settings.connectionTyp = LabelPort::NET;
        settings.printerAddress = QStringLiteral("192.168.1.20");
        settings.orientation = LabelOrientation::LANDSCAPE;
        waitTask(getIt<BrotherSettingsService>().setBrotherSettings(settings));
        // Exact text, including key order and the key spelled "connectionTyp"; the model name is
        // written with a hyphen again ("QL-820NWB").
        QCOMPARE(env.store().getString(QStringLiteral("brother_settings")).value_or(QString()),
                 QStringLiteral("{\"model\":\"QL-820NWB\",\"connectionTyp\":\"NET\",\"printerAddress\":\"192.168.1.20\",\"printMode\":\"FIT_TO_PAPER\",\"autoCut\":true,\"alignment\":\"CENTER\",\"orientation\":\"LANDSCAPE\",\"paperFormatId\":\"14\"}"));
        QCOMPARE(waitTask(getIt<BrotherSettingsService>().getBrotherSettings()), settings);
    }

    void nameTagsUrl_data()
    {
        QTest::addColumn<DocumentPerson>("person");
        QTest::addColumn<QString>("url");
        using K = DocumentPerson::Kind;
        // Built from current_domain; its trailing slash does not lead to a doubled slash before
        // "proxy".
        const QString base = QStringLiteral("https://guests.example/proxy/api/labels/visitorLabel/a6f01e33");
        // The number is only used for escorts; the main guest gets "?type=main" and the whole
        // party gets no query at all.
        QTest::newRow("main guest, number ignored") << DocumentPerson{K::mainGuest, 3} << base + "?type=main";
        QTest::newRow("escort 3") << DocumentPerson::escort(3) << base + "?type=escort&escort=3";
        QTest::newRow("whole party, number ignored") << DocumentPerson{K::wholeParty, 3} << base;
    }
    void nameTagsUrl()
    {
        QFETCH(DocumentPerson, person);
        QFETCH(QString, url);
        TestEnvironment env;
        env.store().setString(QStringLiteral("current_domain"), QStringLiteral("https://guests.example/"));
        env.setupLocator();
        QCOMPARE(waitTask(getIt<NameTagService>().getNameTagsUrl(QStringLiteral("a6f01e33"), person)), url);
        // Nothing is sent: the address is only built.
        QVERIFY(env.http().requests.isEmpty());
    }

    void nameTagsUrlKeepsTheIdInItsSegment()
    {
        TestEnvironment env;
        env.store().setString(QStringLiteral("current_domain"), QStringLiteral("https://guests.example/"));
        env.setupLocator();
        // The id is percent-encoded, so "/" and "?" cannot add a path segment or start a query.
        QCOMPARE(waitTask(getIt<NameTagService>().getNameTagsUrl(QStringLiteral("../x?y"), DocumentPerson::wholeParty())),
                 QStringLiteral("https://guests.example/proxy/api/labels/visitorLabel/..%2Fx%3Fy"));
    }

    void pdfPageCount_data()
    {
        QTest::addColumn<QByteArray>("pdf");
        QTest::addColumn<int>("count");
        // The expected count is the number of pages makePdf was asked for; the landscape row
        // checks that orientation does not change the count.
        QTest::newRow("one page") << makePdf(1) << 1;
        QTest::newRow("three pages") << makePdf(3) << 3;
        QTest::newRow("landscape, two pages") << makePdf(2, true) << 2;
    }
    void pdfPageCount()
    {
        QFETCH(QByteArray, pdf);
        QFETCH(int, count);
        TestEnvironment env;
        env.setupLocator();
        const QString path = env.path() + QStringLiteral("/doc.pdf");
        QVERIFY(writeBytes(path, pdf));
        // Read on a worker (the PDF library's one lock may be held by a label being rendered):
        // while the workers are busy, the count waits.
        BusyWorkerPool pool;
        QCoro::Task<int> counting = getIt<PdfService>().getPdfPageCount(path);
        // While BusyWorkerPool holds the workers the count cannot run, so the task must not be
        // finished yet.
        QVERIFY(!counting.isReady());
        // Freeing the workers lets the queued read run, after which the task finishes with the
        // count.
        pool.release();
        QCOMPARE(waitTask(std::move(counting)), count);
    }

    void pdfPageCountOfWhatIsNoPdf_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("web page") << QByteArray("<!doctype html><html><body>Not found</body></html>");
        QTest::newRow("empty file") << QByteArray();
        QTest::newRow("PDF header, no document") << QByteArray("%PDF-1.4\n1 0 obj garbage");
        // "-" is a marker: no file is written, so the service is asked about a path that does not
        // exist.
        QTest::newRow("no file") << QByteArray("-");
    }
    void pdfPageCountOfWhatIsNoPdf()
    {
        QFETCH(QByteArray, bytes);
        TestEnvironment env;
        env.setupLocator();
        const QString path = env.path() + QStringLiteral("/doc.pdf");
        if (bytes != "-")
            QVERIFY(writeBytes(path, bytes));
        // Every kind of bad input, including a missing file, ends in StationException.
        QVERIFY_THROWS_EXCEPTION(StationException, waitTask(getIt<PdfService>().getPdfPageCount(path)));
    }
};

QTEST_MAIN(TestPrintSettings)
#include "tst_print_settings.moc"
