/*
 * Tests PrintService's handling of print requests from start to end with fakes. A fake HTTP client
 * answers the download; a fake print system lists printers, records dialogue jobs and direct jobs,
 * and can be told to fail; the snackbar signal and the log show what the user and staff would see.
 * The table in outcomes covers a token or none, web pages instead of PDFs, each print mode and a
 * silent printer that is gone. The other tests cover the locked kiosk, a failed download, a
 * damaged stored mode, reading the mode for each print, and refusing a second request while one
 * runs. Each test builds its TestEnvironment and sets up the locator before it uses getIt.
 */
#include "di/locator.h"
#include "fake_http_client.h"
#include "fake_print_system.h"
#include "fake_server.h"
#include "memory_credential_store.h"
#include "memory_key_value_store.h"
#include "pdf_fixtures.h"
#include "platform/tls_trust.h"
#include "services/hardware/print_service.h"
#include "services/local/auth_token_service.h"
#include "services/local/snackbar_service.h"
#include "services/settings/scanner_settings_service.h"
#include "states/kiosk_model.h"
#include "states/silent_print_model.h"
#include "test_environment.h"
#include "wait_task.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>

namespace {
// The only URL the fake HTTP client answers in these tests.
const QString docUrl = QStringLiteral("https://guests.example/proxy/api/labels/visitorLabel/v-1");

// Casts to the fake to reach its printer list, its failure switch and its job records; called only
// after setupLocator.
FakePrintSystem &printSystem()
{
    return static_cast<FakePrintSystem &>(getIt<PrintSystem>());
}

// Sets only the print mode; the other ScannerSettings fields keep their defaults and are stored
// through the settings service.
void setPrintMode(PrintMode mode)
{
    ScannerSettings settings;
    settings.printMode = mode;
    waitTask(getIt<ScannerSettingsService>().setScannerSettings(settings));
}

// Only name and url are set, and the silent-print rows below match on both.
Printer printer(const QString &name, const QString &url)
{
    Printer p;
    p.name = name;
    p.url = url;
    return p;
}

// "E:text" error, "S:text" success, "N:text" neutral.
QStringList notices(const QSignalSpy &spy)
{
    // Argument 0 is the text and argument 1 the kind; any kind other than Error and Success counts
    // as neutral.
    QStringList result;
    for (const QList<QVariant> &args : spy) {
        const auto kind = args.at(1).value<SnackbarService::Kind>();
        const QString prefix = kind == SnackbarService::Kind::Error ? QStringLiteral("E:")
            : kind == SnackbarService::Kind::Success                ? QStringLiteral("S:")
                                                                    : QStringLiteral("N:");
        result.append(prefix + args.at(0).toString());
    }
    return result;
}
} // namespace

class TestPrintService : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Every row: one print request with a scripted answer and print setup; what the user sees,
    // what the log says and what reached the print system.
    void outcomes_data()
    {
        // One row is one print request. mode and useAuth pick the path, status and body are the
        // scripted answer, and chosen and listed describe the silent printer. The last two columns
        // count the jobs that reach the dialogue path and the direct path.
        QTest::addColumn<PrintMode>("mode");
        QTest::addColumn<bool>("useAuth");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("chosen");      // "name|url" of the silent printer, empty for none
        QTest::addColumn<QStringList>("listed");  // printers the system lists, "name|url"
        QTest::addColumn<bool>("landscape");
        // A non-empty text makes the fake print system fail its job with that text.
        QTest::addColumn<QString>("printFailure");
        QTest::addColumn<QStringList>("expectedNotices");
        QTest::addColumn<QStringList>("expectedLines");
        QTest::addColumn<int>("dialogJobs");
        QTest::addColumn<int>("directJobs");

        // One real PDF for every row that should print, and an HTML error page for the rows that
        // must be refused.
        const QByteArray pdf = makePdf(1);
        const QByteArray page = "<!doctype html><html><body>Etikett nicht gefunden</body></html>";
        const QString noTag = QStringLiteral("E:Kein Namenschild zum drucken verfügbar");
        const QStringList none;
        // A list that holds only the printer that the silent rows choose.
        const QStringList q{QStringLiteral("Empfang|q")};

        // Without a token the status does not matter (see the 404 PDF row below); the HTML body
        // alone is refused, and the log shows how the body begins.
        QTest::newRow("web page, no token") << PrintMode::normal << false << 404 << page << "" << none << false << ""
                                            << QStringList{noTag} << QStringList{"[INFO]: [PrintService]: printFromUrl(): body: <!doctype html>"} << 0 << 0;
        QTest::newRow("web page with token") << PrintMode::normal << true << 200 << page << "" << none << false << ""
                                             << QStringList{noTag} << QStringList{"printFromUrlWithAuth(): status: 200"} << 0 << 0;
        // With a token, a status other than 200 refuses even a real PDF.
        QTest::newRow("with token, not 200") << PrintMode::normal << true << 404 << pdf << "" << none << false << ""
                                             << QStringList{noTag} << QStringList{"printFromUrlWithAuth(): status: 404"} << 0 << 0;
        // An empty body is refused as well; no log line is required.
        QTest::newRow("with token, empty body") << PrintMode::normal << true << 200 << QByteArray() << "" << none << false << ""
                                                << QStringList{noTag} << QStringList{} << 0 << 0;
        // Without a token, a 404 whose body is a PDF goes to the dialogue and prints.
        QTest::newRow("no token: status not looked at") << PrintMode::normal << false << 404 << pdf << "" << none << false << ""
                                                        << none << QStringList{"printFromPdfBytes(): end"} << 1 << 0;
        // This upper-case start is not taken for a web page, so the bytes go to the dialogue as
        // they are.
        QTest::newRow("upper-case DOCTYPE is a document") << PrintMode::normal << true << 200 << QByteArray("<!DOCTYPE x>%PDF") << "" << none
                                                          << false << "" << none << QStringList{} << 1 << 0;
        // Share mode uses the same dialogue path as normal mode.
        QTest::newRow("share opens the dialogue") << PrintMode::share << true << 200 << pdf << "" << none << false << ""
                                                  << none << QStringList{} << 1 << 0;
        // The spy records no notice, yet the log holds both the print error and the snackbar
        // service's error line.
        QTest::newRow("normal, printing fails") << PrintMode::normal << false << 200 << pdf << "" << none << false << "queue gone"
                                                << none
                                                << QStringList{"[ERROR]: [PrintService]: printPdfBytes(): Error while sending normal print: PrintException: queue gone",
                                                               "[ERROR]: [SnackbarService]: Fehler beim Drucken!"}
                                                << 1 << 0;
        // A printer is listed but none is chosen, so nothing is sent.
        QTest::newRow("silent without printer") << PrintMode::silent << false << 200 << pdf << "" << q << false << ""
                                                << QStringList{"E:Kein Drucker gewählt!"}
                                                << QStringList{"[INFO]: [PrintService]: printPdfBytes(): No printer in print settings"} << 0 << 0;
        // The chosen printer is not in an empty list, so it counts as gone.
        QTest::newRow("silent, nothing listed") << PrintMode::silent << false << 200 << pdf << "Empfang|q" << none << false << ""
                                                << QStringList{"E:Drucker ist nicht mehr Verfügbar!"}
                                                << QStringList{"[INFO]: [PrintService]: printPdfBytes(): Printer no longer available"} << 0 << 0;
        // Same url but a different name counts as gone; the next row tests the reverse, same name
        // with a different url.
        QTest::newRow("silent, printer renamed") << PrintMode::silent << false << 200 << pdf << "Empfang|q" << QStringList{"Halle|q"} << false << ""
                                                 << QStringList{"E:Drucker ist nicht mehr Verfügbar!"} << QStringList{} << 0 << 0;
        QTest::newRow("silent, other url") << PrintMode::silent << false << 200 << pdf << "Empfang|q" << QStringList{"Empfang|q2"} << false << ""
                                           << QStringList{"E:Drucker ist nicht mehr Verfügbar!"} << QStringList{} << 0 << 0;
        // The chosen printer is second in the list; it is found and gets one direct job.
        QTest::newRow("silent portrait") << PrintMode::silent << false << 200 << pdf << "Empfang|q" << QStringList{"Halle|h", "Empfang|q"} << false << ""
                                         << QStringList{"N:Sende an Drucker!"}
                                         << QStringList{"[INFO]: [PrintService]: printPdfBytes(): silent print sent: true"} << 0 << 1;
        // The landscape flag from the print settings goes into the job's format.
        QTest::newRow("silent landscape") << PrintMode::silent << true << 200 << pdf << "Empfang|q" << q << true << ""
                                          << QStringList{"N:Sende an Drucker!"} << QStringList{} << 0 << 1;
        // The neutral sending notice comes before the failure, so it is the only notice, while the
        // failure shows in the log.
        QTest::newRow("silent, printing fails") << PrintMode::silent << false << 200 << pdf << "Empfang|q" << q << false << "refused"
                                                << QStringList{"N:Sende an Drucker!"}
                                                << QStringList{"[ERROR]: [PrintService]: printPdfBytes(): Error while sending silent print: PrintException: refused",
                                                               "[ERROR]: [SnackbarService]: Fehler beim Drucken!"}
                                                << 0 << 1;
    }
    // Runs one row: sets up the token, mode and printers, awaits the request, then compares
    // notices, log lines, the HTTP request and the jobs in both paths.
    void outcomes()
    {
        QFETCH(PrintMode, mode);
        QFETCH(bool, useAuth);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, chosen);
        QFETCH(QStringList, listed);
        QFETCH(bool, landscape);
        QFETCH(QString, printFailure);
        QFETCH(QStringList, expectedNotices);
        QFETCH(QStringList, expectedLines);
        QFETCH(int, dialogJobs);
        QFETCH(int, directJobs);

        TestEnvironment env;
        // Written before setupLocator, so the service can read it; the log check below proves this
        // text never reaches the log.
        waitTask(env.credentials().write(QStringLiteral("access_token"), QStringLiteral("tok-PRINT-91")));
        env.setupLocator();
        env.startLogging();
        setPrintMode(mode);
        // For "Empfang|q", section 0 is the name and section 1 onward is the url.
        if (!chosen.isEmpty()) {
            PrintSettings settings;
            settings.printer = printer(chosen.section(QLatin1Char('|'), 0, 0), chosen.section(QLatin1Char('|'), 1));
            settings.printLandscape = landscape;
            getIt<SilentPrintModel>().setSettings(settings);
        }
        for (const QString &entry : listed)
            printSystem().printerList.append(printer(entry.section(QLatin1Char('|'), 0, 0), entry.section(QLatin1Char('|'), 1)));
        if (!printFailure.isEmpty())
            printSystem().failWith(printFailure);
        env.http().on("GET", docUrl, HttpResponse{status, {}, body});

        QSignalSpy spy(&getIt<SnackbarService>(), &SnackbarService::snackBarRequested);
        PrintService &service = getIt<PrintService>();
        // The test waits for the whole print, so each check below sees its final state.
        waitTask(service.printUsingAppSettings(docUrl, AnswerPurpose::labelPdf, useAuth));

        QCOMPARE(notices(spy), expectedNotices);
        const QString log = logText();
        // The log must repeat the url and the useAuth flag exactly as given.
        QVERIFY2(log.contains(QStringLiteral("[INFO]: [PrintService]: printUsingAppSettings(): url: ") + docUrl
                              + (useAuth ? QStringLiteral(", useAuth: true") : QStringLiteral(", useAuth: false"))),
                 qPrintable(log));
        for (const QString &line : expectedLines)
            QVERIFY2(log.contains(line), qPrintable(line + QStringLiteral("\n---\n") + log));
        QVERIFY2(!log.contains(QStringLiteral("tok-PRINT-91")), "the token reached the log");
        // The printing flag is cleared after every outcome, including refusals and failures.
        QVERIFY(!service.isPrinting());

        // The request: headers only with the token.
        QCOMPARE(env.http().requests.size(), 1);
        const HttpRequest request = env.http().requests.first();
        // With a token, both the Bearer header and the JSON content type are sent; without one,
        // both are absent and read as an empty QByteArray.
        QCOMPARE(request.header("authorization"), useAuth ? QByteArray("Bearer tok-PRINT-91") : QByteArray());
        QCOMPARE(request.header("Content-Type"), useAuth ? QByteArray("application/json") : QByteArray());

        QCOMPARE(printSystem().dialogJobs.size(), dialogJobs);
        // Every dialogue job carries the downloaded bytes unchanged, named "Document", on A4.
        for (const auto &job : printSystem().dialogJobs) {
            QCOMPARE(job.pdf, body);
            QCOMPARE(job.jobName, QStringLiteral("Document"));
            QCOMPARE(job.pageSize.id(), QPageSize::A4);
        }
        QCOMPARE(printSystem().directJobs.size(), directJobs);
        // Every direct job goes to url "q" on A4 with the row's orientation and 20 mm margins on
        // every side.
        for (const auto &job : printSystem().directJobs) {
            QCOMPARE(job.pdf, body);
            QCOMPARE(job.printer.url, QStringLiteral("q"));
            QCOMPARE(job.format.pageSize.id(), QPageSize::A4);
            QCOMPARE(job.format.landscape, landscape);
            QCOMPARE(job.format.marginsMm, QMarginsF(20, 20, 20, 20));
        }
        // A printer that is no longer listed is forgotten for this run, not in the store.
        if (expectedNotices == QStringList{QStringLiteral("E:Drucker ist nicht mehr Verfügbar!")}) {
            // The model's printer is cleared, while the stored print_settings still names Empfang.
            QVERIFY(!getIt<SilentPrintModel>().settings().printer);
            QVERIFY(env.store().getString(QStringLiteral("print_settings")).value_or(QString()).contains(QStringLiteral("Empfang")));
        }
    }

    // In the locked kiosk a print never opens the dialogue (its "print to file" would let a guest
    // browse the file system): it goes to the system's default printer, asked nothing; without
    // one, nothing prints and staff find why in the log.
    void kioskNeverOpensTheDialogue_data()
    {
        // withDefault marks Empfang as the system's default printer; the last row has no default
        // at all.
        QTest::addColumn<PrintMode>("mode");
        QTest::addColumn<bool>("withDefault");
        QTest::newRow("normal") << PrintMode::normal << true;
        QTest::newRow("share") << PrintMode::share << true;
        QTest::newRow("no default printer") << PrintMode::normal << false;
    }
    // Locks the kiosk, prints, checks that only a direct job to the default was made or that none
    // was, then unlocks and expects the dialogue.
    void kioskNeverOpensTheDialogue()
    {
        QFETCH(PrintMode, mode);
        QFETCH(bool, withDefault);
        TestEnvironment env;
        env.setupLocator();
        env.startLogging();
        setPrintMode(mode);
        printSystem().printerList.append(printer(QStringLiteral("Halle"), QStringLiteral("h")));
        Printer entrance = printer(QStringLiteral("Empfang"), QStringLiteral("q"));
        // Halle is listed first, so picking Empfang proves the default is chosen by its flag and
        // not by its place in the list.
        entrance.isDefault = withDefault;
        printSystem().printerList.append(entrance);
        getIt<KioskModel>().setLocked(true);
        env.http().on("GET", docUrl, HttpResponse{200, {}, makePdf(1)});

        waitTask(getIt<PrintService>().printUsingAppSettings(docUrl, AnswerPurpose::labelPdf, false));
        // QTRY_VERIFY keeps the event loop running until the line appears, since the kiosk print
        // can end after the awaited call returns.
        QTRY_VERIFY(logText().contains(QStringLiteral("printUsingKioskDefault(): ")));

        QVERIFY(printSystem().dialogJobs.isEmpty());
        if (withDefault) {
            QCOMPARE(printSystem().directJobs.size(), 1);
            QCOMPARE(printSystem().directJobs.first().printer.url, QStringLiteral("q"));
        } else {
            QVERIFY(printSystem().directJobs.isEmpty());
            QVERIFY(logText().contains(QStringLiteral("the system has no default printer")));
        }

        // Unlocked, the dialogue is back.
        getIt<KioskModel>().setLocked(false);
        waitTask(getIt<PrintService>().printUsingAppSettings(docUrl, AnswerPurpose::labelPdf, false));
        // Polled for the same reason: the dialogue job can arrive after the call returns.
        QTRY_COMPARE(printSystem().dialogJobs.size(), 1);
    }

    // A download that cannot reach the server shows nothing and leaves the next print free.
    void failedDownloadClearsTheFlag()
    {
        TestEnvironment env;
        env.setupLocator();
        env.startLogging();
        // Every request fails with this text until the failure is cleared below.
        env.http().failWith(QStringLiteral("Connection refused"));
        QSignalSpy spy(&getIt<SnackbarService>(), &SnackbarService::snackBarRequested);
        waitTask(getIt<PrintService>().printUsingAppSettings(docUrl, AnswerPurpose::labelPdf));
        // The flag is cleared and no notice is shown; only the log records the network error.
        QVERIFY(!getIt<PrintService>().isPrinting());
        QCOMPARE(spy.count(), 0);
        QVERIFY(logText().contains(QStringLiteral("printUsingAppSettings(): Ex: NetworkException: Connection refused")));

        // An empty text clears the failure; the print that follows reaches the dialogue.
        env.http().failWith(QString());
        env.http().on("GET", docUrl, HttpResponse{200, {}, makePdf(1)});
        waitTask(getIt<PrintService>().printUsingAppSettings(docUrl, AnswerPurpose::labelPdf));
        QCOMPARE(printSystem().dialogJobs.size(), 1);
        QCOMPARE(spy.count(), 0);
    }

    // A stored print mode that names no mode fails the read; the print ends without a job.
    void damagedPrintModeIsLogged()
    {
        TestEnvironment env;
        env.setupLocator();
        env.startLogging();
        setPrintMode(PrintMode::silent);
        // Written after setPrintMode, so this value, which names no mode, replaces the valid one;
        // the read then fails with "No enum value with that name".
        env.store().setString(QStringLiteral("scanner_print_compatibility_mode"), QStringLiteral("PrintMode.Silent"));
        env.http().on("GET", docUrl, HttpResponse{200, {}, makePdf(1)});
        waitTask(getIt<PrintService>().printUsingAppSettings(docUrl, AnswerPurpose::labelPdf));
        QVERIFY(!getIt<PrintService>().isPrinting());
        QVERIFY(printSystem().dialogJobs.isEmpty() && printSystem().directJobs.isEmpty());
        QVERIFY(logText().contains(QStringLiteral("No enum value with that name")));
    }

    // The mode is read for every print: a change holds for the very next one.
    void printModeReadAfresh()
    {
        TestEnvironment env;
        env.setupLocator();
        env.http().on("GET", docUrl, HttpResponse{200, {}, makePdf(1)});
        PrintSettings settings;
        // The chosen printer is also the only one listed below, so the silent print finds it.
        settings.printer = printer(QStringLiteral("q"), QStringLiteral("q"));
        getIt<SilentPrintModel>().setSettings(settings);
        printSystem().printerList = {*settings.printer};
        // The first print uses the default mode and goes to the dialogue; after the switch to
        // silent, the second goes direct, one job each.
        waitTask(getIt<PrintService>().printUsingAppSettings(docUrl, AnswerPurpose::labelPdf));
        setPrintMode(PrintMode::silent);
        waitTask(getIt<PrintService>().printUsingAppSettings(docUrl, AnswerPurpose::labelPdf));
        QCOMPARE(printSystem().dialogJobs.size(), 1);
        QCOMPARE(printSystem().directJobs.size(), 1);
    }

    // A second request while the first is still downloading is refused and downloads nothing.
    void secondRequestWhileDownloading()
    {
        FakeServer server;
        QVERIFY(server.start());
        // Trusts the fake server's certificate authority, so the real network client can reach it
        // over TLS.
        addTrustedRootCertificateFile(FakeServer::caPath());
        // Uses the real network client instead of the scripted one, so the first download is still
        // running when the second request comes.
        TestEnvironment env(TestEnvironment::Http::Network);
        env.setupLocator();
        const QString url = server.baseUrl() + QStringLiteral("proxy/api/labels/visitorLabel/v-2");
        server.on("GET", QStringLiteral("proxy/api/labels/visitorLabel/v-2"), FakeResponse{200, {}, makePdf(1), false});
        QSignalSpy spy(&getIt<SnackbarService>(), &SnackbarService::snackBarRequested);
        PrintService &service = getIt<PrintService>();

        // Started but not awaited: the flag is already set when the call returns.
        QCoro::Task<> first = service.printUsingAppSettings(url, AnswerPurpose::labelPdf);
        QVERIFY(service.isPrinting());
        // The second request is refused with an error notice and downloads nothing.
        waitTask(service.printUsingAppSettings(url, AnswerPurpose::labelPdf, true));
        QCOMPARE(notices(spy), QStringList{QStringLiteral("E:Es läuft bereits ein Druckprozess")});

        waitTask(std::move(first));
        QVERIFY(!service.isPrinting());
        // After the first print, the server has seen one request and the dialogue one job.
        QCOMPARE(server.requests().size(), 1);
        QCOMPARE(printSystem().dialogJobs.size(), 1);

        // Once the first is done, the next is accepted.
        waitTask(service.printUsingAppSettings(url, AnswerPurpose::labelPdf));
        // Two requests in all, and still only the one refusal notice.
        QCOMPARE(server.requests().size(), 2);
        QCOMPARE(spy.count(), 1);
    }
};

// Gives the test an application object and the event loop that the awaited tasks, the fake server
// and the signal spies run on.
QTEST_MAIN(TestPrintService)
#include "tst_print_service.moc"
