#include "busy_worker_pool.h"
#include "di/locator.h"
#include "fake_http_client.h"
#include "fake_print_system.h"
#include "pdf_fixtures.h"
#include "platform/cups_print_system.h"
#include "private_cups.h"
#include "services/hardware/print_service.h"
#include "services/local/snackbar_service.h"
#include "services/settings/scanner_settings_service.h"
#include "states/silent_print_model.h"
#include "test_environment.h"
#include "wait_task.h"

#include <QFile>
#include <QPrinter>
#include <QSignalSpy>
#include <QTest>

namespace {
const QString docUrl = QStringLiteral("https://guests.example/proxy/api/download/visitor/v-1/invitation");

// The real desktop print system with the two modal dialogues played by the test: the print
// dialogue picks `queue`, the picker picks the entry shown as `pick`.
class ScriptedCupsPrintSystem : public CupsPrintSystem
{
public:
    ScriptedCupsPrintSystem(QString queue, QString pick)
        : _queue(std::move(queue))
        , _pick(std::move(pick))
    {
    }
    QString dialogDocName;
    QPageSize::PageSizeId dialogPageSize = QPageSize::Custom;

protected:
    bool runPrintDialog(QPrinter &printer) override
    {
        dialogDocName = printer.docName();
        dialogPageSize = printer.pageLayout().pageSize().id();
        // The user picks another format in the dialogue; the document must not change.
        printer.setPageSize(QPageSize(QPageSize::Letter));
        printer.setPrinterName(_queue);
        return true;
    }
    std::optional<int> runPrinterPicker(const QStringList &names, QObject *) override
    {
        const int index = names.indexOf(_pick);
        return index < 0 ? std::nullopt : std::optional<int>(index);
    }

private:
    QString _queue;
    QString _pick;
};

QStringList noticeTexts(const QSignalSpy &spy)
{
    QStringList result;
    for (const QList<QVariant> &args : spy)
        result.append(args.at(0).toString());
    return result;
}
} // namespace

class TestCupsPrinting : public QObject
{
    Q_OBJECT
private:
    PrivateCups _cups;
    std::unique_ptr<TestEnvironment> _env;
    ScriptedCupsPrintSystem *_system = nullptr;

    void startStation(PrintMode mode, const QString &dialogQueue = QStringLiteral("q"), const QString &pick = QStringLiteral("Empfang (q)"))
    {
        _env = std::make_unique<TestEnvironment>();
        _env->setupLocator();
        _env->startLogging();
        auto system = std::make_unique<ScriptedCupsPrintSystem>(dialogQueue, pick);
        _system = system.get();
        static_cast<FakePrintSystem &>(getIt<PrintSystem>()).forwardTo(std::move(system));
        ScannerSettings settings;
        settings.printMode = mode;
        waitTask(getIt<ScannerSettingsService>().setScannerSettings(settings));
    }

    void chooseSilentPrinter(const QString &shownAs, bool landscape)
    {
        waitTask(getIt<PrintService>().pickSilentPrinter(nullptr));
        QVERIFY2(getIt<SilentPrintModel>().settings().printer, qPrintable(shownAs));
        PrintSettings settings = getIt<SilentPrintModel>().settings();
        settings.printLandscape = landscape;
        getIt<SilentPrintModel>().setSettings(settings);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(_cups.start(), qPrintable(_cups.error()));
        QVERIFY2(_cups.addQueue(QStringLiteral("q"), QStringLiteral("Empfang")), qPrintable(_cups.error()));
    }
    void cleanup() { _env.reset(); }

    // The listing asks the print service on a worker: while the workers are busy the interface
    // thread goes on, and the queue arrives with its description once they are free.
    void listsTheQueuesOnAWorker()
    {
        startStation(PrintMode::silent);
        BusyWorkerPool pool;
        QCoro::Task<QList<Printer>> listing = getIt<PrintSystem>().printers();
        QVERIFY(!listing.isReady());
        pool.release();
        const QList<Printer> printers = waitTask(std::move(listing));
        QCOMPARE(printers.size(), 1);
        QCOMPARE(printers.first().url, QStringLiteral("q"));
        QCOMPARE(printers.first().name, QStringLiteral("Empfang"));
        QVERIFY(printers.first().available);
    }

    // The bytes the server sent are the bytes the printer gets, whichever way they go.
    void bytesArriveUnchanged_data()
    {
        QTest::addColumn<PrintMode>("mode");
        QTest::addColumn<bool>("landscape");
        QTest::addColumn<QByteArray>("pdf");
        QTest::newRow("normal, one page") << PrintMode::normal << false << makePdf(1);
        QTest::newRow("normal, landscape document") << PrintMode::normal << false << makePdf(1, true);
        QTest::newRow("silent portrait, three pages") << PrintMode::silent << false << makePdf(3);
        QTest::newRow("silent landscape") << PrintMode::silent << true << makePdf(1, true);
    }
    void bytesArriveUnchanged()
    {
        QFETCH(PrintMode, mode);
        QFETCH(bool, landscape);
        QFETCH(QByteArray, pdf);
        startStation(mode);
        if (mode == PrintMode::silent)
            chooseSilentPrinter(QStringLiteral("Empfang (q)"), landscape);
        _env->http().on("GET", docUrl, HttpResponse{200, {}, pdf});
        const int before = _cups.received().size();

        waitTask(getIt<PrintService>().printUsingAppSettings(docUrl, AnswerPurpose::labelPdf));

        QVERIFY2(_cups.waitForDocuments(before + 1), qPrintable(logText() + _cups.errorLog()));
        QCOMPARE(_cups.received().last().size(), pdf.size());
        QCOMPARE(_cups.received().last(), pdf);
        const QHash<QString, QString> job = _cups.lastJobAttributes(QStringLiteral("q"));
        QCOMPARE(job.value(QStringLiteral("job-name")), QStringLiteral("Document"));
        if (mode == PrintMode::normal) {
            QCOMPARE(_system->dialogDocName, QStringLiteral("Document"));
            QCOMPARE(_system->dialogPageSize, QPageSize::A4);
        } else {
            QVERIFY2(logText().contains(QStringLiteral("printPdfBytes(): silent print sent: true")), qPrintable(logText()));
            QCOMPARE(job.value(QStringLiteral("media")), QStringLiteral("iso_a4_210x297mm"));
            QCOMPARE(job.value(QStringLiteral("orientation-requested")), landscape ? QStringLiteral("landscape") : QStringLiteral("portrait"));
            for (const char *side : {"page-left", "page-right", "page-top", "page-bottom"})
                QCOMPARE(job.value(QLatin1String(side)), QStringLiteral("57")); // 20 mm in points
        }
    }

    // Handing a document to the print service waits for its answers; that happens on a worker:
    // while the workers are busy the call comes back with the hand-over still waiting (the
    // interface thread goes on), and the document arrives whole once they are free.
    void handOverLeavesTheCallersThread_data()
    {
        QTest::addColumn<bool>("dialogue");
        QTest::newRow("without a dialogue") << false;
        QTest::newRow("after the print dialogue") << true;
    }
    void handOverLeavesTheCallersThread()
    {
        QFETCH(bool, dialogue);
        startStation(PrintMode::silent);
        const QByteArray pdf = makePdf(2);
        Printer queue;
        queue.url = QStringLiteral("q");
        queue.name = QStringLiteral("Empfang");
        const int before = _cups.received().size();
        BusyWorkerPool pool;

        QCoro::Task<bool> handOver = dialogue ? _system->printWithDialog(pdf, QStringLiteral("Document"), QPageSize(QPageSize::A4))
                                              : _system->printDirect(queue, pdf, QStringLiteral("Document"), DirectPrintFormat());

        QVERIFY(!handOver.isReady());
        pool.release();
        QVERIFY(waitTask(std::move(handOver)));
        QVERIFY2(_cups.waitForDocuments(before + 1), qPrintable(_cups.errorLog()));
        QCOMPARE(_cups.received().last(), pdf);
    }

    // A queue removed after it was chosen, or renamed: refused before anything is sent.
    void chosenQueueNoLongerThere_data()
    {
        QTest::addColumn<bool>("rename");
        QTest::newRow("removed") << false;
        QTest::newRow("renamed") << true;
    }
    void chosenQueueNoLongerThere()
    {
        QFETCH(bool, rename);
        QVERIFY2(_cups.addQueue(QStringLiteral("tmp"), QStringLiteral("Garderobe")), qPrintable(_cups.error()));
        startStation(PrintMode::silent, QStringLiteral("q"), QStringLiteral("Garderobe (tmp)"));
        chooseSilentPrinter(QStringLiteral("Garderobe (tmp)"), false);
        QCOMPARE(getIt<SilentPrintModel>().settings().printer->url, QStringLiteral("tmp"));
        if (rename)
            QVERIFY2(_cups.addQueue(QStringLiteral("tmp"), QStringLiteral("Kasse")), qPrintable(_cups.error()));
        else
            QVERIFY2(_cups.removeQueue(QStringLiteral("tmp")), qPrintable(_cups.error()));
        _env->http().on("GET", docUrl, HttpResponse{200, {}, makePdf(1)});
        QSignalSpy spy(&getIt<SnackbarService>(), &SnackbarService::snackBarRequested);
        const int before = _cups.received().size();

        waitTask(getIt<PrintService>().printUsingAppSettings(docUrl, AnswerPurpose::labelPdf));

        // The silent print goes on beside the request and asks for the queues on a worker.
        QTRY_COMPARE(noticeTexts(spy), QStringList{QStringLiteral("Drucker ist nicht mehr Verfügbar!")});
        QVERIFY(!getIt<SilentPrintModel>().settings().printer);
        QCOMPARE(_cups.received().size(), before);
        if (rename)
            QVERIFY(_cups.removeQueue(QStringLiteral("tmp")));
    }

    // Runs last: the daemon is stopped.
    void deadDaemon()
    {
        startStation(PrintMode::silent);
        chooseSilentPrinter(QStringLiteral("Empfang (q)"), false);
        _cups.stop();
        _env->http().on("GET", docUrl, HttpResponse{200, {}, makePdf(1)});
        QSignalSpy spy(&getIt<SnackbarService>(), &SnackbarService::snackBarRequested);

        waitTask(getIt<PrintService>().printUsingAppSettings(docUrl, AnswerPurpose::labelPdf));
        QTRY_COMPARE(noticeTexts(spy), QStringList{QStringLiteral("Drucker ist nicht mehr Verfügbar!")});

        // The dialogue path: the hand-over fails and is logged, nothing is shown.
        ScannerSettings settings;
        waitTask(getIt<ScannerSettingsService>().setScannerSettings(settings));
        waitTask(getIt<PrintService>().printUsingAppSettings(docUrl, AnswerPurpose::labelPdf));
        // The dialogue's print runs beside the request and hands over on a worker: its failure
        // comes a little later.
        QTRY_VERIFY2(logText().contains(QStringLiteral("[ERROR]: [PrintService]: printPdfBytes(): Error while sending normal print: PrintException: ")),
                     qPrintable(logText()));
        QVERIFY(logText().contains(QStringLiteral("[ERROR]: [SnackbarService]: Fehler beim Drucken!")));
        QCOMPARE(spy.count(), 1);
        QVERIFY(!getIt<PrintService>().isPrinting());
    }
};

QTEST_MAIN(TestCupsPrinting)
#include "tst_cups_printing.moc"
