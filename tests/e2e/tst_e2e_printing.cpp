/*
 * Prints name tags and tickets fetched from the reference server through a private CUPS daemon,
 * and checks that the bytes the printer queue receives equal the body the recording HTTP client
 * captured for the same address. Each test signs in afresh with a chosen print mode. It then
 * points the fake print system at a CUPS system whose dialogues pick queue "q", asks the server
 * for a document address and prints it. The server and the daemon live for the whole run, so the
 * count of received documents is taken before each print and the test waits for one more. A second
 * test checks that a label address appears in the log only masked.
 */
#include "fake_print_system.h"
#include "platform/cups_print_system.h"
#include "private_cups.h"
#include "recording_http_client.h"
#include "reference_server.h"
#include "services/hardware/print_service.h"
#include "services/local/domain_service.h"
#include "services/local/pdf_service.h"
#include "services/local/scanner_service.h"
#include "services/quorvel/auth_service.h"
#include "services/quorvel/check_in_service.h"
#include "services/quorvel/name_tag_service.h"
#include "services/quorvel/ticket_service.h"
#include "services/settings/scanner_settings_service.h"
#include "states/silent_print_model.h"
#include "test_environment.h"
#include "wait_task.h"

#include <QPrinter>
#include <QTemporaryFile>
#include <QTest>

namespace {

// The desktop print system with its two dialogues answered by the test: the print dialogue and
// the printer picker both choose the queue "q".
class ChoosingCupsPrintSystem : public CupsPrintSystem
{
protected:
    bool runPrintDialog(QPrinter &printer) override
    {
        // Sets the queue directly instead of showing a dialogue and reports acceptance, so a print
        // in normal mode goes to queue "q" without any input.
        printer.setPrinterName(QStringLiteral("q"));
        return true;
    }
    std::optional<int> runPrinterPicker(const QStringList &names, QObject *) override
    {
        // Returns the index of the first listed name containing "(q)"; when no name contains it,
        // nullopt is returned and no entry is chosen.
        for (int i = 0; i < names.size(); ++i)
            if (names[i].contains(QStringLiteral("(q)")))
                return i;
        return std::nullopt;
    }
};
} // namespace

// Name tags and tickets from the reference server, printed through a private CUPS daemon: what
// reaches the printer is byte for byte the document the server sent.
class TestE2ePrinting : public QObject
{
    Q_OBJECT
private:
    ReferenceServer _server;
    PrivateCups _cups;
    std::unique_ptr<TestEnvironment> _env;

    void signIn(PrintMode mode)
    {
        // Assigning a new environment builds it before the old one is released; cleanup resets the
        // pointer first, so the previous environment is gone by the time this one is made.
        _env = std::make_unique<TestEnvironment>(TestEnvironment::Http::NetworkRecording);
        _env->setupLocator();
        _env->startLogging();
        // The cast requires the environment to have registered a FakePrintSystem; forwarding hands
        // its print jobs to the CUPS system defined above.
        static_cast<FakePrintSystem &>(getIt<PrintSystem>()).forwardTo(std::make_unique<ChoosingCupsPrintSystem>());
        waitTask(getIt<DomainService>().setDomain(_server.baseUrl()));
        const HttpResponse answer = waitTask(getIt<AuthService>().authenticateWithPw(
            QStringLiteral("demo@quorvel.example"), QStringLiteral("quorvel-demo"), QString()));
        QCOMPARE(answer.statusCode, 200);
        ScannerSettings settings;
        settings.printMode = mode;
        waitTask(getIt<ScannerSettingsService>().setScannerSettings(settings));
    }

    QByteArray documentSent(const QString &url)
    {
        // The cast requires the NetworkRecording environment built in signIn; each recorded answer
        // pairs a requested address with its response.
        const auto &answers = static_cast<RecordingHttpClient &>(getIt<HttpClient>()).answers;
        // Walks from the newest answer back, so a repeated address yields its latest body; no
        // match gives an empty array, which then fails the %PDF check.
        for (auto it = answers.crbegin(); it != answers.crend(); ++it)
            if (it->first == url)
                return it->second.body;
        return {};
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(_server.start(), qPrintable(_server.error()));
        QVERIFY2(_cups.start(), qPrintable(_cups.error()));
        QVERIFY2(_cups.addQueue(QStringLiteral("q"), QStringLiteral("Empfang")), qPrintable(_cups.error()));
    }
    void cleanup() { _env.reset(); }

    void printsTheServersDocumentUnchanged_data()
    {
        QTest::addColumn<PrintMode>("mode");
        QTest::addColumn<bool>("ticket");
        QTest::newRow("name tag, print dialogue") << PrintMode::normal << false;
        QTest::newRow("name tag, silent") << PrintMode::silent << false;
        QTest::newRow("ticket, silent") << PrintMode::silent << true;
    }
    void printsTheServersDocumentUnchanged()
    {
        QFETCH(PrintMode, mode);
        QFETCH(bool, ticket);
        signIn(mode);
        // Anna Berger, the single guest of the sample data; visitor ids are new with every data set.
        const QString visitorId = waitTask(getIt<CheckInService>().getGuestInfoFromQrData(QStringLiteral("QV-SINGLE-0001")))
                                      .visitorId.value_or(QString());
        QVERIFY(!visitorId.isEmpty());
        // Only silent mode needs a stored printer; the picker override selects queue "q", and the
        // check confirms that a printer was saved.
        if (mode == PrintMode::silent) {
            waitTask(getIt<PrintService>().pickSilentPrinter(nullptr));
            QVERIFY(getIt<SilentPrintModel>().settings().printer);
        }
        const QString url = ticket ? waitTask(getIt<TicketService>().getIndividualTicketUrl(visitorId, DocumentPerson::mainGuest()))
                                   : waitTask(getIt<NameTagService>().getNameTagsUrl(visitorId, DocumentPerson::mainGuest()));
        // The daemon keeps every document across data rows, so the wait targets one more than were
        // already received.
        const int before = _cups.received().size();

        waitTask(getIt<PrintService>().printUsingAppSettings(url, ticket ? AnswerPurpose::ticketPdf : AnswerPurpose::labelPdf, true));

        QVERIFY2(_cups.waitForDocuments(before + 1), qPrintable(_cups.errorLog()));
        const QByteArray sent = documentSent(url);
        QVERIFY(sent.startsWith("%PDF"));
        // The page count service takes a file name, so the captured body is written to a temporary
        // file first.
        QTemporaryFile file;
        QVERIFY(file.open());
        file.write(sent);
        file.close();
        QVERIFY(waitTask(getIt<PdfService>().getPdfPageCount(file.fileName())) >= 1);
        // Comparing the newest received document with the recorded body shows that the print path
        // passed the server's bytes through unchanged.
        QCOMPARE(_cups.received().last(), sent);
    }

    // The server's name tag address for a check-in works without sign-in, so it is as good as a
    // password: after a check-in and its print, the log file holds it masked only.
    void labelAddressStaysOutOfTheLog()
    {
        signIn(PrintMode::silent);
        waitTask(getIt<PrintService>().pickSilentPrinter(nullptr));
        const std::optional<ScanResult> result = waitTask(getIt<ScannerService>().submitScan(QStringLiteral("QV-SINGLE-0001")));
        QVERIFY(result);
        QCOMPARE(result->error, QString());
        const QString prefix = QStringLiteral("proxy/api/public/labels/");
        QVERIFY2(result->labelPath.startsWith(prefix), qPrintable(result->labelPath));
        // For a path like proxy/api/public/labels/ABCDEFGHIJKLMNOP?x=1 the key is
        // ABCDEFGHIJKLMNOP: the prefix is cut off and everything from the first question mark is
        // dropped.
        const QString key = result->labelPath.mid(prefix.size()).section(QLatin1Char('?'), 0, 0);
        // A key this long is unlikely to appear in the log by chance, so its absence from the log
        // is meaningful.
        QVERIFY(key.size() >= 16);
        const int before = _cups.received().size();

        waitTask(getIt<PrintService>().printUsingAppSettings(_server.baseUrl() + result->labelPath, AnswerPurpose::labelPdf, false));

        QVERIFY2(_cups.waitForDocuments(before + 1), qPrintable(_cups.errorLog()));
        const QString log = logText();
        // The log must show the prefix followed by three asterisks in place of the key.
        QVERIFY(log.contains(prefix + QStringLiteral("***")));
        QVERIFY2(!log.contains(key), "the label key is in the log file");
    }
};

QTEST_MAIN(TestE2ePrinting)
#include "tst_e2e_printing.moc"
