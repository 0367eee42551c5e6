/*
 * Tests NetworkLabelPrinterDriver against a LoopbackLabelPrinter on a local TCP port and a
 * LoopbackSnmpAgent that serves printer state. Each job is captured as raw bytes, decoded by
 * decodeQlStream and compared dot for dot with the page that label_fixtures.h renders and fits.
 * Around that, the tests cover errors for refused, cut-off and unprintable jobs, how the SNMP
 * state decides whether a page is sent, printer search at typed and announced addresses, the label
 * table, address parsing, and the station's path through BrotherService with its notices and log
 * lines. Jobs go through a LabelPrinterHandle from newPrinter: setPrinterInfo, optionally
 * startCommunication, then printPdfFile and endCommunication.
 */
#include "base/exceptions.h"
#include "busy_worker_pool.h"
#include "collecting_log_sink.h"
#include "di/configured_label_printer_addresses.h"
#include "di/locator.h"
#include "label_fixtures.h"
#include "loopback_label_printer.h"
#include "loopback_snmp_agent.h"
#include "platform/brother_ql/printer_snmp_status.h"
#include "platform/desktop_platform.h"
#include "platform/log_sink.h"
#include "platform/brother_ql/network_label_printer_driver.h"
#include "ql_stream_decoder.h"
#include "scripted_dns_sd_browser.h"
#include "services/hardware/brother_service.h"
#include "services/hardware/label_printer_settings_in_use.h"
#include "services/local/snackbar_service.h"
#include "states/brother_model.h"
#include "test_environment.h"
#include "wait_task.h"

#include <QScopeGuard>
#include <QSignalSpy>
#include <QTimer>
#include <optional>
#include <QTemporaryDir>
#include <QTest>

using namespace std::chrono_literals;

namespace {
// Returns whatever stored holds, so desktopProbesTheConfiguredAddress can choose the printer
// address that the station's driver searches.
class FixedSettingsInUse : public LabelPrinterSettingsInUse
{
public:
    const std::optional<BrotherSettings> &settings() const override { return stored; }
    std::optional<BrotherSettings> stored;
};

// Looks up the name field (as "QL_820NWB") in the driver's own model list, so the tests use
// exactly what the driver offers. An unknown name gives LabelPrinterModel::unsupported().
LabelPrinterModel model(const QString &name)
{
    // An empty address source is enough, since only models() is used.
    NetworkLabelPrinterDriver driver({});
    for (const LabelPrinterModel &candidate : driver.models())
        if (candidate.name == name)
            return candidate;
    return LabelPrinterModel::unsupported();
}

// A network job in fit-to-paper, centred, portrait mode. Only the model, label index, address and
// auto-cut vary between tests.
LabelPrinterSettings settingsFor(const QString &modelName, int labelIndex, const QString &address, bool autoCut = true)
{
    LabelPrinterSettings settings;
    settings.model = model(modelName);
    settings.port = LabelPort::NET;
    settings.ipAddress = address;
    settings.labelIndex = labelIndex;
    settings.printMode = LabelPrintMode::FIT_TO_PAPER;
    settings.align = LabelAlign::CENTER;
    settings.orientation = LabelOrientation::PORTRAIT;
    settings.autoCut = autoCut;
    return settings;
}

// Tests whose agent stays silent pass 300 ms, so each unanswered SNMP wait costs little. Answering
// agents keep the 5 s default.
NetworkLabelPrinterOptions optionsFor(const LoopbackSnmpAgent &agent, std::chrono::milliseconds snmpTimeout = 5s)
{
    NetworkLabelPrinterOptions options;
    options.snmpPort = agent.port();
    options.snmpTimeout = snmpTimeout;
    return options;
}

struct Printed
{
    LabelPrintStatus status;
    bool connected = false;
};

// One page through a fresh handle, as the station drives it.
Printed printPage(NetworkLabelPrinterDriver &driver, const LabelPrinterSettings &settings, const QString &path, int page = 1)
{
    // There is no startCommunication call, so printPdfFile must connect on its own.
    // endCommunication's result is not checked; only the print status counts.
    Printed printed;
    std::unique_ptr<LabelPrinterHandle> handle = driver.newPrinter();
    waitTask(handle->setPrinterInfo(settings));
    printed.status = waitTask(handle->printPdfFile(path, page));
    waitTask(handle->endCommunication());
    return printed;
}

// A failed open or a short write returns an empty path instead of throwing.
QString writeFile(const QTemporaryDir &dir, const QByteArray &bytes, const QString &name = QStringLiteral("label.pdf"))
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {};
    return path;
}
} // namespace

class TestNetworkLabelPrinter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Every test writes its PDFs into _dir, so an unusable temporary directory fails each test at
    // its start.
    void init() { QVERIFY(_dir.isValid()); }

    // A page goes to the printer as one raster job: fields as the label needs them, and the dots
    // of the rendered page exactly.
    void printsAPage_data()
    {
        QTest::addColumn<QString>("modelName");
        QTest::addColumn<int>("labelIndex");
        QTest::addColumn<QByteArray>("loaded");
        QTest::addColumn<bool>("autoCut");
        QTest::addColumn<QSizeF>("page");
        QTest::addColumn<int>("dotsAcross");
        QTest::addColumn<int>("lengthDots");
        QTest::addColumn<int>("bytesPerLine");
        QTest::addColumn<int>("mediaType");
        QTest::addColumn<int>("widthMm");
        QTest::addColumn<int>("lengthMm");
        // Each row gives a model and label index, the label name the agent reports as loaded, the
        // auto-cut choice and a page size in points. The remaining columns are what the driver's
        // media table and the decoded job must show: dots across, length in dots (0 for endless),
        // bytes per raster line, media type, and width and length in millimetres.
        QTest::newRow("QL-820NWB, 62 mm endless") << "QL_820NWB" << 14 << QByteArray("62mm") << true << QSizeF(167, 120) << 696 << 0
                                                  << 90 << 0x0A << 62 << 0;
        // Without auto-cut the decoded job must carry neither cut flag and no cut interval
        // (cutEvery -1).
        QTest::newRow("QL-820NWB, 62 x 29 mm, no cut") << "QL_820NWB" << 15 << QByteArray("62mm x 29mm") << false << QSizeF(167, 65)
                                                       << 696 << 271 << 90 << 0x0B << 62 << 29;
        // A die-cut label taller than it is wide: 306 dots across and 991 dots long.
        QTest::newRow("QL-820NWB, 29 x 90 mm") << "QL_820NWB" << 16 << QByteArray("29mm x 90mm") << true << QSizeF(73, 236) << 306
                                               << 991 << 90 << 0x0B << 29 << 90;
        // The wide head: 162 bytes per raster line against 90 for the other rows.
        QTest::newRow("QL-1110NWB, 102 mm endless") << "QL_1110NWB" << 25 << QByteArray("102mm") << true << QSizeF(279, 100)
                                                    << 1164 << 0 << 162 << 0x0A << 102 << 0;
    }
    void printsAPage()
    {
        QFETCH(QString, modelName);
        QFETCH(int, labelIndex);
        QFETCH(QByteArray, loaded);
        QFETCH(bool, autoCut);
        QFETCH(QSizeF, page);
        QFETCH(int, dotsAcross);
        QFETCH(int, lengthDots);
        QFETCH(int, bytesPerLine);
        QFETCH(int, mediaType);
        QFETCH(int, widthMm);
        QFETCH(int, lengthMm);
        LoopbackLabelPrinter printer;
        LoopbackSnmpAgent agent;
        // No error bits and the row's label loaded, so the state check before printing lets the
        // page through.
        agent.values = LoopbackSnmpAgent::printerState(QByteArray::fromHex("0000"), loaded);
        // No search addresses; the job's address comes from the settings.
        NetworkLabelPrinterDriver driver({}, optionsFor(agent));
        const QByteArray pdf = pdfPage(page, [page](QPainter &painter) { drawCodeAndText(painter, page); });
        const QString path = writeFile(_dir, pdf);

        std::unique_ptr<LabelPrinterHandle> handle = driver.newPrinter();
        waitTask(handle->setPrinterInfo(settingsFor(modelName, labelIndex, printer.address(), autoCut)));
        // startCommunication first, to check it adds no print connection of its own.
        QVERIFY(waitTask(handle->startCommunication()));
        const LabelPrintStatus status = waitTask(handle->printPdfFile(path, 1));
        QVERIFY(waitTask(handle->endCommunication()));

        QCOMPARE(status.errorCode, LabelPrintStatus::noError);
        // The agent answers SNMP, so startCommunication opens no probe connection (see
        // startCommunicationChecksThePrinterIsThere) and the job's connection is the only one.
        QCOMPARE(printer.connections, 1);
        // Polls, because the printer side may still be collecting bytes after printPdfFile
        // returns.
        QTRY_COMPARE(printer.jobs.size(), 1);
        const QlDecodedPage job = decodeQlStream(printer.jobs.first());
        QVERIFY2(job.error.isEmpty(), qPrintable(job.error));
        QCOMPARE(job.bytesPerLine, bytesPerLine);
        QCOMPARE(job.mediaType, mediaType);
        QCOMPARE(job.widthMm, widthMm);
        QCOMPARE(job.lengthMm, lengthMm);
        // The raster count in the job's header must equal the lines actually sent.
        QCOMPARE(job.rasterCount, quint32(job.lines.size()));
        QCOMPARE(job.variousMode, autoCut ? 0x40 : 0x00);
        QCOMPARE(job.expandedMode, autoCut ? 0x08 : 0x00);
        QCOMPARE(job.cutEvery, autoCut ? 1 : -1);
        QCOMPARE(job.printCommand, 0x1A);
        // The print command must be the very last byte, with nothing after it.
        QCOMPARE(printer.jobs.first().back(), '\x1A');

        // mediaOf gives the label's place under the head: dots across, length in dots, and the
        // offset used to cut it out of each raster line.
        const auto media = NetworkLabelPrinterDriver::mediaOf(settingsFor(modelName, labelIndex, {}).model, labelIndex);
        QVERIFY(media);
        QCOMPARE(media->dotsAcross, dotsAcross);
        QCOMPARE(media->lengthDots, lengthDots);
        // For 62 mm endless with a 167 x 120 point page, the scale is 696 / 167 ≈ 4.168, giving
        // 500 lines. For 62 x 29 mm with 167 x 65 points, the smaller of 4.168 and 271 / 65 ≈
        // 4.169 applies, so the page is 696 x 271 and fills the label.
        const QImage expected = expectedFittedLabel(pdf, dotsAcross, lengthDots);
        // Die-cut labels always get exactly their length in lines. Endless ones get as many lines
        // as the fitted page is tall.
        if (lengthDots)
            QCOMPARE(job.lines.size(), lengthDots);
        QCOMPARE(job.lines.size(), expected.height());
        // Reads the label's dots back out of the raster lines, starting at the media offset.
        const QImage printed = job.label(media->offset, dotsAcross);
        // For 696 dots across, the drawing must be wider than 232 dots, or a blank page could
        // match a blank job.
        QVERIFY(blackBox(expected).width() > dotsAcross / 3); // the fixture really draws
        // On a mismatch both images are written into _dir before the test fails.
        if (printed != expected) {
            printed.save(_dir.filePath(QStringLiteral("printed.png")));
            expected.save(_dir.filePath(QStringLiteral("expected.png")));
            QFAIL("the printed dots differ from the rendered page");
        }
        // Nothing outside the label's pins.
        const QImage wholeHead = job.label(0, bytesPerLine * 8);
        // In the whole-head image the label starts at head width minus offset minus dots across,
        // since job.label counts its offset from the far side. For example, 90 bytes gives 720
        // pins, less 12 and 696, which puts the label at 12. Equal boxes mean every black dot lies
        // on the label.
        QCOMPARE(blackBox(wholeHead), blackBox(printed).translated(bytesPerLine * 8 - media->offset - dotsAcross, 0));
    }

    void printsTheAskedPage()
    {
        LoopbackLabelPrinter printer;
        LoopbackSnmpAgent agent;
        agent.values = LoopbackSnmpAgent::printerState(QByteArray::fromHex("0000"), "62mm");
        NetworkLabelPrinterDriver driver({}, optionsFor(agent));
        // Two 72 x 36 point pages. The first is blank, and the second is black on its left half, a
        // 36 x 36 square.
        const QSizeF page(72, 36);
        const QString path = writeFile(_dir, pdfWithPages(page, {[](QPainter &) {},
                                                                 [](QPainter &painter) { painter.fillRect(QRectF(0, 0, 36, 36), Qt::black); }}));

        // Pages are numbered from 1. Page 1 prints the blank page and page 2 the square.
        QCOMPARE(printPage(driver, settingsFor("QL_820NWB", 14, printer.address()), path, 1).status.errorCode, LabelPrintStatus::noError);
        QCOMPARE(printPage(driver, settingsFor("QL_820NWB", 14, printer.address()), path, 2).status.errorCode, LabelPrintStatus::noError);

        QTRY_COMPARE(printer.jobs.size(), 2);
        // The blank page sends no black dot at all.
        QVERIFY(blackBox(decodeQlStream(printer.jobs.at(0)).label(12, 696)).isNull());
        // At 696 / 72 ≈ 9.67 dots per point, the 36-point square becomes 348 x 348 dots, half the
        // label width, starting at the label's corner.
        QCOMPARE(blackBox(decodeQlStream(printer.jobs.at(1)).label(12, 696)), QRect(0, 0, 348, 348));
    }

    // Nothing half-sent counts as printed, and nothing unprintable is sent.
    void failuresAreErrors_data()
    {
        QTest::addColumn<int>("behaviour"); // -1: nothing listens
        QTest::addColumn<QString>("modelName");
        QTest::addColumn<int>("labelIndex");
        QTest::addColumn<bool>("garbage");
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("anythingSent");
        const int receive = int(LoopbackLabelPrinter::Behaviour::Receive);
        // anythingSent says whether the printer saw a connection at all. Faults in the file, page
        // or settings must be found before the print port is opened.
        QTest::newRow("connection refused") << -1 << "QL_820NWB" << 14 << false << 1 << "ERROR_COMMUNICATION_ERROR" << false;
        QTest::newRow("printer closes at once") << int(LoopbackLabelPrinter::Behaviour::CloseOnConnect) << "QL_820NWB" << 14 << false << 1
                                                << "ERROR_COMMUNICATION_ERROR" << true;
        QTest::newRow("printer closes mid-job") << int(LoopbackLabelPrinter::Behaviour::CloseAfterSomeBytes) << "QL_820NWB" << 14 << false
                                                << 1 << "ERROR_COMMUNICATION_ERROR" << true;
        // Starts with a PDF header but contains nothing readable.
        QTest::newRow("not a PDF") << receive << "QL_820NWB" << 14 << true << 1 << "ERROR_FILE_NOT_SUPPORTED" << false;
        // The fixture has one page, so page 2 does not exist.
        QTest::newRow("no such page") << receive << "QL_820NWB" << 14 << false << 2 << "ERROR_FILE_NOT_SUPPORTED" << false;
        // Index 25 is the 102 mm roll, which keepsTheLabelTable shows only the wide head offers.
        QTest::newRow("102 mm on a narrow head") << receive << "QL_820NWB" << 25 << false << 1 << "ERROR_UNSUPPORTED_MEDIA" << false;
        QTest::newRow("a label index nobody has") << receive << "QL_1110NWB" << 99 << false << 1 << "ERROR_UNSUPPORTED_MEDIA" << false;
        QTest::newRow("no label chosen") << receive << "QL_820NWB" << -1 << false << 1 << "ERROR_UNSUPPORTED_MEDIA" << false;
        // A model in the driver's list that it does not print on.
        QTest::newRow("a TD model") << receive << "TD_2120N" << 14 << false << 1 << "ERROR_UNSUPPORTED_MEDIA" << false;
        QTest::newRow("no model") << receive << "UNSUPPORTED" << 14 << false << 1 << "ERROR_UNSUPPORTED_MEDIA" << false;
    }
    void failuresAreErrors()
    {
        QFETCH(int, behaviour);
        QFETCH(QString, modelName);
        QFETCH(int, labelIndex);
        QFETCH(bool, garbage);
        QFETCH(int, page);
        QFETCH(QString, error);
        QFETCH(bool, anythingSent);
        CollectingSink log;
        LoopbackLabelPrinter printer(behaviour < 0 ? LoopbackLabelPrinter::Behaviour::Receive : LoopbackLabelPrinter::Behaviour(behaviour), 1000);
        // For -1 the job goes to refusingPort, where nothing accepts, and the built printer is
        // left unused.
        const QString address = behaviour < 0 ? QStringLiteral("127.0.0.1:%1").arg(LoopbackLabelPrinter::refusingPort()) : printer.address();
        LoopbackSnmpAgent agent;
        agent.values = LoopbackSnmpAgent::printerState(QByteArray::fromHex("0000"), "62mm");
        NetworkLabelPrinterDriver driver({}, optionsFor(agent));
        const QSizeF size(167, 120);
        const QString path = writeFile(_dir, garbage ? QByteArray("%PDF-1.7\n\x01\x02 nothing here") : pdfPage(size, [size](QPainter &painter) {
            drawCodeAndText(painter, size);
        }));

        const Printed printed = printPage(driver, settingsFor(modelName, labelIndex, address), path, page);

        QVERIFY(printed.status.isError());
        QCOMPARE(printed.status.errorCode, error);
        // Only transport failures may have touched the printer. All other errors are reported with
        // no connection made.
        QCOMPARE(printer.connections > 0, anythingSent);
        // Every failure is logged as an error under printPdfFile().
        QVERIFY2(log.text().contains(QStringLiteral("[ERROR] NetworkLabelPrinterDriver: printPdfFile(): ")), qPrintable(log.text()));
        // No "sent to" line: a refused or cut-off job is never logged as sent.
        QVERIFY2(!log.text().contains(QStringLiteral("sent to")), qPrintable(log.text()));
    }

    void noAddressIsAnError()
    {
        NetworkLabelPrinterDriver driver({});
        const QString path = writeFile(_dir, pdfPage(QSizeF(72, 36), [](QPainter &) {}));
        // An empty address makes printPdfFile return ERROR_NO_ADDRESS as a status rather than
        // throwing.
        QCOMPARE(printPage(driver, settingsFor("QL_820NWB", 14, QString()), path).status.errorCode, QStringLiteral("ERROR_NO_ADDRESS"));
        std::unique_ptr<LabelPrinterHandle> handle = driver.newPrinter();
        // Whitespace only also counts as no address. startCommunication throws where printPdfFile
        // returns a status.
        waitTask(handle->setPrinterInfo(settingsFor("QL_820NWB", 14, QStringLiteral("  "))));
        QVERIFY_THROWS_EXCEPTION(StationException, waitTask(handle->startCommunication()));
    }

    // What the printer says over SNMP before a page decides whether the page goes out.
    void printerStateDecides_data()
    {
        QTest::addColumn<QByteArray>("errorBits");
        QTest::addColumn<QByteArray>("loaded");
        QTest::addColumn<QString>("error");
        // errorBits are the raw status bytes the agent serves, and each row names the code
        // printPdfFile must return for them. The last row instead reports a loaded label that
        // differs from the chosen index 14.
        QTest::newRow("ready") << QByteArray::fromHex("0000") << QByteArray("62mm") << "ERROR_NONE";
        QTest::newRow("cover open") << QByteArray::fromHex("0800") << QByteArray("62mm") << "ERROR_COVER_OPEN";
        QTest::newRow("no paper") << QByteArray::fromHex("4000") << QByteArray("62mm") << "ERROR_PAPER_EMPTY";
        QTest::newRow("jammed") << QByteArray::fromHex("0400") << QByteArray("62mm") << "ERROR_PAPER_JAM";
        QTest::newRow("29 mm loaded, 62 mm chosen") << QByteArray::fromHex("0000") << QByteArray("29mm x 90mm") << "ERROR_WRONG_LABEL";
    }
    void printerStateDecides()
    {
        QFETCH(QByteArray, errorBits);
        QFETCH(QByteArray, loaded);
        QFETCH(QString, error);
        LoopbackLabelPrinter printer;
        LoopbackSnmpAgent agent;
        agent.values = LoopbackSnmpAgent::printerState(errorBits, loaded);
        NetworkLabelPrinterDriver driver({}, optionsFor(agent));
        const QString path = writeFile(_dir, pdfPage(QSizeF(72, 36), [](QPainter &painter) { painter.fillRect(QRectF(0, 0, 36, 36), Qt::black); }));

        // Any reported problem stops the job before the print port is opened, as the zero
        // connections below show.
        QCOMPARE(printPage(driver, settingsFor("QL_820NWB", 14, printer.address()), path).status.errorCode, error);

        QCOMPARE(printer.connections, error == LabelPrintStatus::noError ? 1 : 0);
        // The state must really have been asked of the agent, with the community shown.
        QVERIFY(!agent.requests.isEmpty());
        QCOMPARE(agent.requests.first().community, QByteArray("public"));
    }

    void printsWhenTheStateIsUnknown()
    {
        CollectingSink log;
        LoopbackLabelPrinter printer;
        LoopbackSnmpAgent agent;
        // No answer within 300 ms leaves the state unknown, and the page is still printed. The log
        // line names the address and the timeout.
        agent.silent = true;
        NetworkLabelPrinterDriver driver({}, optionsFor(agent, 300ms));
        const QString path = writeFile(_dir, pdfPage(QSizeF(72, 36), [](QPainter &painter) { painter.fillRect(QRectF(0, 0, 36, 36), Qt::black); }));

        QCOMPARE(printPage(driver, settingsFor("QL_820NWB", 14, printer.address()), path).status.errorCode, LabelPrintStatus::noError);

        QTRY_COMPARE(printer.jobs.size(), 1);
        QVERIFY(decodeQlStream(printer.jobs.first()).error.isEmpty());
        QVERIFY2(log.text().contains(QStringLiteral("printPdfFile(): printer status unknown (no SNMP answer from 127.0.0.1 within 300 ms); printing anyway")),
                 qPrintable(log.text()));
    }

    void startCommunicationChecksThePrinterIsThere_data()
    {
        QTest::addColumn<bool>("snmpAnswers");
        QTest::addColumn<bool>("listening");
        QTest::addColumn<bool>("reachable");
        QTest::addColumn<int>("probeConnections");
        // A printer that answers SNMP needs no probe. Without SNMP, one TCP connection to the
        // print port proves the printer is there. With neither, startCommunication throws.
        QTest::newRow("answers over SNMP") << true << false << true << 0;
        QTest::newRow("no SNMP, print port open") << false << true << true << 1;
        QTest::newRow("neither") << false << false << false << 0;
    }
    void startCommunicationChecksThePrinterIsThere()
    {
        QFETCH(bool, snmpAnswers);
        QFETCH(bool, listening);
        QFETCH(bool, reachable);
        QFETCH(int, probeConnections);
        CollectingSink log;
        LoopbackLabelPrinter printer;
        LoopbackSnmpAgent agent;
        agent.values = LoopbackSnmpAgent::printerState(QByteArray::fromHex("0000"), "62mm");
        agent.silent = !snmpAnswers;
        // 5 s when the agent answers and 300 ms otherwise, so the silent rows finish quickly.
        NetworkLabelPrinterDriver driver({}, optionsFor(agent, snmpAnswers ? 5000ms : 300ms));
        const QString address = listening ? printer.address() : QStringLiteral("127.0.0.1:%1").arg(LoopbackLabelPrinter::refusingPort());
        std::unique_ptr<LabelPrinterHandle> handle = driver.newPrinter();
        waitTask(handle->setPrinterInfo(settingsFor("QL_820NWB", 14, address)));

        if (reachable) {
            QVERIFY(waitTask(handle->startCommunication()));
        } else {
            QVERIFY_THROWS_EXCEPTION(StationException, waitTask(handle->startCommunication()));
            QVERIFY2(log.text().contains(QStringLiteral("[ERROR] NetworkLabelPrinterDriver: startCommunication(): the label printer is not reachable: cannot connect to 127.0.0.1:")),
                     qPrintable(log.text()));
        }
        // Polls, since the probe's connection may be counted after startCommunication returns.
        QTRY_COMPARE(printer.connections, probeConnections);
        // A probe is no print job.
        QTRY_COMPARE(printer.jobs.size(), probeConnections);
        if (probeConnections)
            QCOMPARE(printer.jobs.first(), QByteArray());
    }

    void findsPrintersAtTheConfiguredAddress_data()
    {
        QTest::addColumn<bool>("snmpAnswers");
        QTest::addColumn<QByteArray>("deviceDescription");
        QTest::addColumn<bool>("listening");
        QTest::addColumn<QString>("foundModel");
        QTest::addColumn<QString>("nodeName");
        // The node name and location come only from SNMP, so the no-SNMP row has no node name. A
        // printer that names another model is dropped. One that answers without a device
        // description, or only opens its print port, is taken as the model asked for.
        QTest::newRow("names the model") << true << QByteArray("Brother QL-820NWB") << false << "QL-820NWB" << "BRW0080927AFBCE";
        QTest::newRow("another model") << true << QByteArray("Brother QL-1110NWB") << false << "" << "";
        QTest::newRow("print server only: taken as asked") << true << QByteArray() << false << "QL-820NWB" << "BRW0080927AFBCE";
        QTest::newRow("no SNMP, print port open: taken as asked") << false << QByteArray() << true << "QL-820NWB" << "";
        QTest::newRow("nothing there") << false << QByteArray() << false << "" << "";
    }
    void findsPrintersAtTheConfiguredAddress()
    {
        QFETCH(bool, snmpAnswers);
        QFETCH(QByteArray, deviceDescription);
        QFETCH(bool, listening);
        QFETCH(QString, foundModel);
        QFETCH(QString, nodeName);
        LoopbackLabelPrinter printer;
        LoopbackSnmpAgent agent;
        agent.values = LoopbackSnmpAgent::printerState(QByteArray::fromHex("0000"), "62mm", deviceDescription);
        // Without the description OID the agent answers like a print server with no model.
        if (deviceDescription.isEmpty())
            agent.values.remove(PrinterSnmpStatus::hrDeviceDescrOid);
        agent.silent = !snmpAnswers;
        // The printer's address is used when anything answers; otherwise refusingPort, so nothing
        // is found.
        const QString address = listening || snmpAnswers ? printer.address() : QStringLiteral("127.0.0.1:%1").arg(LoopbackLabelPrinter::refusingPort());
        // The list holds the address twice and an empty entry. The empty one is skipped and the
        // repeat is asked only once, as the request count shows.
        NetworkLabelPrinterDriver driver([address] { return QStringList{address, QString(), address}; },
                                         optionsFor(agent, snmpAnswers ? 5000ms : 300ms));

        const QList<NetLabelPrinter> found = waitTask(driver.netPrinters({QStringLiteral("QL-820NWB")}));

        QCOMPARE(found.size(), foundModel.isEmpty() ? 0 : 1);
        if (!found.isEmpty()) {
            QCOMPARE(found.first().modelName, foundModel);
            QCOMPARE(found.first().ipAddress, address);
            QCOMPARE(found.first().nodeName, nodeName);
            QCOMPARE(found.first().location, nodeName.isEmpty() ? QString() : QStringLiteral("Einlass Nord"));
        }
        // Every address once.
        QCOMPARE(agent.requests.size(), snmpAnswers && deviceDescription.isEmpty() ? 2 : 1);

        // Asked for several models (the settings screen's search), a printer that does not name
        // its model is listed without one rather than as the first model asked for.
        if (!found.isEmpty() && !snmpAnswers) {
            // Only the "no SNMP, print port open" row gets here. With two models asked for, the
            // printer gets no model at all.
            const QList<NetLabelPrinter> any = waitTask(driver.netPrinters({QStringLiteral("QL-710W"), QStringLiteral("QL-820NWB")}));
            QCOMPARE(any.size(), 1);
            QCOMPARE(any.first().modelName, QString());
        }
    }

    // Printers announced on the network join the one at the typed address: each printer once,
    // however often it announces itself, at its IPv4 address and announced raw port where it
    // has them; only the models asked for. A service on port 0 stands for the typed printer.
    void joinsAnnouncedPrinters_data()
    {
        const QString pdl = QStringLiteral("_pdl-datastream._tcp");
        const QString lpd = QStringLiteral("_printer._tcp");
        const QString b = QStringLiteral("BRW1.local");
        const QList<QByteArray> ql1110{"ty=Brother QL-1110NWB", "product=(QL-1110NWB)"};
        QTest::addColumn<QList<DnsSdService>>("services");
        QTest::addColumn<QStringList>("announced");
        QTest::newRow("announced with its model") << QList<DnsSdService>{{"Brother QL-1110NWB", pdl, b, "10.0.0.7", 9100, ql1110}}
                                                  << QStringList{"QL-1110NWB 10.0.0.7 BRW1"};
        // IPv4 wins over IPv6, and the port announced for _pdl-datastream (9101) wins over
        // _printer's 515. A port other than the default raw port is shown after the address.
        QTest::newRow("over both types and address families: once, IPv4, the raw port announced")
            << QList<DnsSdService>{{"Brother QL-1110NWB", lpd, b, "2001:db8::7", 515, ql1110},
                                   {"Brother QL-1110NWB", lpd, b, "10.0.0.7", 515, ql1110},
                                   {"Brother QL-1110NWB", pdl, b, "2001:db8::7", 9101, ql1110},
                                   {"Brother QL-1110NWB", pdl, b, "10.0.0.7", 9101, ql1110}}
            << QStringList{"QL-1110NWB 10.0.0.7:9101 BRW1"};
        // Only _printer._tcp on 515: the printer is listed at the default raw port, with no
        // suffix.
        QTest::newRow("only raw printing not announced: the usual raw port")
            << QList<DnsSdService>{{"Brother QL-1110NWB", lpd, b, "10.0.0.7", 515, ql1110}} << QStringList{"QL-1110NWB 10.0.0.7 BRW1"};
        // IPv6 addresses are bracketed, so a port can follow without ambiguity.
        QTest::newRow("IPv6 only") << QList<DnsSdService>{{"Brother QL-1110NWB", pdl, b, "2001:db8::7", 9100, ql1110}}
                                   << QStringList{"QL-1110NWB [2001:db8::7] BRW1"};
        QTest::newRow("a model not asked for") << QList<DnsSdService>{{"Brother QL-710W", pdl, b, "10.0.0.7", 9100, {"product=(QL-710W)"}}}
                                               << QStringList{};
        QTest::newRow("another printer") << QList<DnsSdService>{{"Brother HL-L2350DW series", pdl, b, "10.0.0.7", 9100, {"ty=Brother HL-L2350DW series"}}}
                                         << QStringList{};
        // With no model in the TXT record, the service name supplies it.
        QTest::newRow("model only in the name") << QList<DnsSdService>{{"Brother QL-1110NWB", pdl, b, "10.0.0.7", 9100, {"txtvers=1"}}}
                                                << QStringList{"QL-1110NWB 10.0.0.7 BRW1"};
        // Empty entries, a bare "=", invalid UTF-8 and a 70000-byte entry do not stop product from
        // being read.
        QTest::newRow("a broken record that still names it")
            << QList<DnsSdService>{{"?", pdl, b, "10.0.0.7", 9100, {"", "=", "product=(QL-1110NWB)\xff\xfe", QByteArray(70000, '\0')}}}
            << QStringList{"QL-1110NWB 10.0.0.7 BRW1"};
        // A service that was not resolved to an address is dropped.
        QTest::newRow("not resolved to an address") << QList<DnsSdService>{{"Brother QL-1110NWB", pdl, b, "", 9100, ql1110}} << QStringList{};
        // Port 0 is replaced below by the loopback printer's port, which makes this the typed
        // printer announcing itself. It adds nothing to the list.
        QTest::newRow("the typed printer announced too: once, as it answers")
            << QList<DnsSdService>{{"Brother QL-820NWB", pdl, "brw-a.local", "127.0.0.1", 0, {"product=(QL-820NWB)"}}} << QStringList{};
        QTest::newRow("two printers") << QList<DnsSdService>{{"Brother QL-1110NWB", pdl, b, "10.0.0.7", 9100, ql1110},
                                                             {"Brother QL-820NWB", pdl, "BRW2.local", "10.0.0.8", 9100, {"usb_MDL=QL-820NWB"}}}
                                      << QStringList{"QL-1110NWB 10.0.0.7 BRW1", "QL-820NWB 10.0.0.8 BRW2"};
    }
    void joinsAnnouncedPrinters()
    {
        QFETCH(QList<DnsSdService>, services);
        QFETCH(QStringList, announced);
        LoopbackLabelPrinter printer;
        LoopbackSnmpAgent agent;
        agent.values = LoopbackSnmpAgent::printerState(QByteArray::fromHex("0000"), "62mm");
        auto browser = std::make_unique<ScriptedDnsSdBrowser>();
        // Port 0 services get the printer's real port before the browser receives the list.
        for (DnsSdService &service : services)
            if (service.port == 0)
                service.port = printer.port();
        browser->services = services;
        // Copied before the browser moves into the driver. It is used through ->, and still shows
        // the browser's calls afterwards.
        const auto asked = browser->asked;
        const QString address = printer.address();
        NetworkLabelPrinterDriver driver([address] { return QStringList{address}; }, optionsFor(agent), std::move(browser));

        const QList<NetLabelPrinter> found = waitTask(driver.netPrinters({QStringLiteral("QL-820NWB"), QStringLiteral("QL-1110NWB")}));

        QStringList texts;
        for (const NetLabelPrinter &each : found)
            texts.append(each.modelName + QLatin1Char(' ') + each.ipAddress + QLatin1Char(' ') + each.nodeName);
        // The typed printer comes first, followed by the announced ones in the order of the list.
        QCOMPARE(texts, QStringList{QStringLiteral("QL-820NWB %1 BRW0080927AFBCE").arg(address)} + announced);
        // One browse per search, covering both service types at once.
        QCOMPARE(asked->size(), 1);
        QCOMPARE(asked->first().types, (QStringList{QStringLiteral("_pdl-datastream._tcp"), QStringLiteral("_printer._tcp")}));

        // The print path asks the typed address only, and waits for no announcement.
        const QList<NetLabelPrinter> typed = waitTask(driver.netPrinters({QStringLiteral("QL-820NWB")}, LabelPrinterDriver::NetSearch::TypedAddress));
        QCOMPARE(typed.size(), 1);
        QCOMPARE(typed.first().ipAddress, address);
        QCOMPARE(asked->size(), 1);
    }

    // A search without the network's announcements lists what the typed address answers and says
    // once why.
    void announcementsUnavailable()
    {
        CollectingSink log;
        LoopbackLabelPrinter printer;
        LoopbackSnmpAgent agent;
        agent.values = LoopbackSnmpAgent::printerState(QByteArray::fromHex("0000"), "62mm");
        auto browser = std::make_unique<ScriptedDnsSdBrowser>();
        // The failure text must reach the log once, at INFO level, wrapped as "Exception: …".
        browser->failure = QStringLiteral("no system bus (not connected)");
        const QString address = printer.address();
        NetworkLabelPrinterDriver driver([address] { return QStringList{address}; }, optionsFor(agent), std::move(browser));

        const QList<NetLabelPrinter> found = waitTask(driver.netPrinters({QStringLiteral("QL-820NWB")}));

        QCOMPARE(found.size(), 1);
        QCOMPARE(found.first().ipAddress, address);
        // The filter catches any line that mentions announcements, so exactly one such line may
        // exist.
        QCOMPARE(log.lines.filter(QStringLiteral("announce")),
                 QStringList{QStringLiteral("[INFO] NetworkLabelPrinterDriver: netPrinters(): no printers from the network's announcements: "
                                            "Exception: no system bus (not connected)")});
    }

    // The network search asks for the models this driver prints on that have a network
    // interface: not the USB-only ones, not the ones it cannot print on.
    void searchesNetworkModels_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("searched");
        // Six searched models, two USB-only and four not printed on: twelve rows, matching the
        // model count checked below.
        for (const char *name : {"QL_710W", "QL_720NW", "QL_810W", "QL_820NWB", "QL_1110NWB", "QL_1115NWB"})
            QTest::newRow(name) << QString::fromLatin1(name) << true;
        for (const char *name : {"QL_800", "QL_1100"})
            QTest::newRow(QByteArray(name) + " (USB only)") << QString::fromLatin1(name) << false;
        for (const char *name : {"TD_2120N", "TD_2130N", "TD_4550DNWB", "UNSUPPORTED"})
            QTest::newRow(QByteArray(name) + " (not printed on)") << QString::fromLatin1(name) << false;
    }
    void searchesNetworkModels()
    {
        QFETCH(QString, name);
        QFETCH(bool, searched);
        NetworkLabelPrinterDriver driver({});
        // Every model of the driver has its row.
        QCOMPARE(driver.models().size(), 12);
        QCOMPARE(model(name).name, name);
        // networkModelNames holds display names (as "QL-820NWB"), while model() matches the
        // internal name ("QL_820NWB").
        QCOMPARE(driver.networkModelNames().contains(model(name).displayName()), searched);
    }

    void hasNoBluetoothPrinters()
    {
        CollectingSink log;
        NetworkLabelPrinterDriver driver({});
        // Returns nothing, and the log line names the models asked for.
        QVERIFY(waitTask(driver.bluetoothPrinters({QStringLiteral("QL-820NWB")})).isEmpty());
        QVERIFY2(log.text().contains(QStringLiteral("bluetoothPrinters(): this desktop has no Bluetooth label printers; no printers of QL-820NWB found")),
                 qPrintable(log.text()));
    }

    void keepsTheLabelTable()
    {
        NetworkLabelPrinterDriver driver({});
        // LabelMedia fields are index, name, width and length in millimetres, with length 0
        // meaning endless.
        QList<LabelMedia> narrow{{14, QStringLiteral("62 mm endless"), 62, 0}, {15, QStringLiteral("62 x 29 mm"), 62, 29},
                                 {16, QStringLiteral("29 x 90 mm"), 29, 90}};
        QCOMPARE(driver.labels(model(QStringLiteral("QL_820NWB"))), narrow);
        QCOMPARE(driver.labels(model(QStringLiteral("QL_710W"))), narrow);
        // The wide head offers the narrow labels plus index 25.
        const QList<LabelMedia> wide = narrow + QList<LabelMedia>{LabelMedia{25, QStringLiteral("102 mm endless"), 102, 0}};
        QCOMPARE(driver.labels(model(QStringLiteral("QL_1110NWB"))), wide);
        // Models the driver does not print on, and the unsupported model, offer no labels.
        QVERIFY(driver.labels(model(QStringLiteral("TD_4550DNWB"))).isEmpty());
        QVERIFY(driver.labels(LabelPrinterModel::unsupported()).isEmpty());
        // Every label offered has its place under the head, and no other.
        for (const LabelPrinterModel &each : driver.models()) {
            for (const LabelMedia &label : driver.labels(each)) {
                const auto media = NetworkLabelPrinterDriver::mediaOf(each, label.index);
                QVERIFY(media);
                QCOMPARE(media->widthMm, label.widthMm);
                QCOMPARE(media->lengthMm, label.lengthMm);
                // Each label fits its model's head: offset plus dots across never exceeds the pin
                // count.
                QVERIFY(media->offset + media->dotsAcross <= NetworkLabelPrinterDriver::headOf(each)->pins);
            }
            // Index 17 appears in no table, so mediaOf gives nothing for every model.
            QVERIFY(!NetworkLabelPrinterDriver::mediaOf(each, 17));
        }
    }

    void readsPrinterAddresses_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port"); // 0: refused
        // 9100 is the default passed to parseAddress. Host names and bare addresses take it, and
        // surrounding spaces are trimmed.
        QTest::newRow("IPv4") << "192.168.1.40" << "192.168.1.40" << 9100;
        QTest::newRow("IPv4 with port") << " 127.0.0.1:19100 " << "127.0.0.1" << 19100;
        QTest::newRow("host name") << "label-printer.local" << "label-printer.local" << 9100;
        // A bare IPv6 address is taken whole, not split at its last colon.
        QTest::newRow("bare IPv6") << "fe80::1" << "fe80::1" << 9100;
        QTest::newRow("IPv6 with port") << "[fe80::1]:9101" << "fe80::1" << 9101;
        QTest::newRow("empty") << "" << "" << 0;
        // Port 0, a non-number, a port above 65535, a missing host and an unclosed bracket are all
        // rejected.
        QTest::newRow("port zero") << "10.0.0.1:0" << "" << 0;
        QTest::newRow("port not a number") << "10.0.0.1:x" << "" << 0;
        QTest::newRow("port too large") << "10.0.0.1:70000" << "" << 0;
        QTest::newRow("no host") << ":9100" << "" << 0;
        QTest::newRow("unclosed bracket") << "[fe80::1" << "" << 0;
    }
    void readsPrinterAddresses()
    {
        QFETCH(QString, address);
        QFETCH(QString, host);
        QFETCH(int, port);
        const auto endpoint = NetworkLabelPrinterDriver::parseAddress(address, 9100);
        QCOMPARE(bool(endpoint), port != 0);
        if (endpoint) {
            QCOMPARE(endpoint->host, host);
            QCOMPARE(int(endpoint->port), port);
        }
    }

    // The station's label printing from start to end on this driver: what the user is told.
    void printsForTheStation_data()
    {
        QTest::addColumn<bool>("listening");
        QTest::addColumn<QByteArray>("errorBits");
        QTest::addColumn<int>("jobs");
        QTest::addColumn<QStringList>("notices");
        QTest::addColumn<QString>("line");
        // The rows list the snackbar texts in order and a log line to look for. A cover-open state
        // fails after the job-sent notice, while an unreachable printer fails with "No label
        // printer address" before it.
        QTest::newRow("both pages printed") << true << QByteArray::fromHex("0000") << 2
                                            << QStringList{"Verbinde mit Drucker...", "Druckauftrag verschickt!", "Druck Erfolgreich!"}
                                            << "[INFO]: [BrotherService]: printUsingBrother(): printed page 2: ERROR_NONE";
        QTest::newRow("cover open") << true << QByteArray::fromHex("0800") << 0
                                    << QStringList{"Verbinde mit Drucker...", "Druckauftrag verschickt!", "Fehler beim drucken!"}
                                    << "printUsingBrother(): Error: Printing failed: Exception: Error while printing page 1: ERROR_COVER_OPEN";
        QTest::newRow("printer not there") << false << QByteArray::fromHex("0000") << 0
                                           << QStringList{"Verbinde mit Drucker...", "Fehler beim drucken!"}
                                           << "printUsingBrother(): Error: Printing failed: Exception: No label printer address";
    }
    void printsForTheStation()
    {
        QFETCH(bool, listening);
        QFETCH(QByteArray, errorBits);
        QFETCH(int, jobs);
        QFETCH(QStringList, notices);
        QFETCH(QString, line);
        TestEnvironment env;
        env.setupLocator();
        // Starts the log that logText() reads below.
        env.startLogging();
        LoopbackLabelPrinter printer;
        LoopbackSnmpAgent agent;
        agent.values = LoopbackSnmpAgent::printerState(errorBits, "62mm");
        agent.silent = !listening;
        // A driver that finds printers through configuredLabelPrinterAddresses, so the address set
        // in BrotherModel below is the one searched.
        Locator::instance().replaceWith<LabelPrinterDriver>(
            std::make_unique<NetworkLabelPrinterDriver>(configuredLabelPrinterAddresses, optionsFor(agent, listening ? 5000ms : 300ms)));
        BrotherSettings settings;
        settings.model = model(QStringLiteral("QL_820NWB"));
        settings.connectionTyp = LabelPort::NET;
        settings.printerAddress = listening ? printer.address() : QStringLiteral("127.0.0.1:%1").arg(LoopbackLabelPrinter::refusingPort());
        // Index 14 is the 62 mm endless label, as in keepsTheLabelTable.
        settings.paperFormatId = QStringLiteral("14");
        getIt<BrotherModel>().setSettings(settings);
        // Records each snackbar request, so the notices can be compared in order.
        QSignalSpy spy(&getIt<SnackbarService>(), &SnackbarService::snackBarRequested);
        const QSizeF page(167, 120);
        auto draw = [page](QPainter &painter) { drawCodeAndText(painter, page); };

        // A two-page PDF. The first row expects two jobs, and a cover-open state stops at page 1
        // with no job sent.
        waitTask(getIt<BrotherService>().printPDF(pdfWithPages(page, {draw, draw})));

        QStringList shown;
        for (const QList<QVariant> &args : spy)
            shown.append(args.at(0).toString());
        QCOMPARE(shown, notices);
        QTRY_COMPARE(printer.jobs.size(), jobs);
        // Every job that did arrive must decode cleanly.
        for (const QByteArray &job : std::as_const(printer.jobs))
            QVERIFY(decodeQlStream(job).error.isEmpty());
        const QString log = logText();
        QVERIFY2(log.contains(line), qPrintable(log));
    }

    // A label the printer has taken is printed, however the printer then ends the connection:
    // in order, not at all, or with a reset.
    void printedWhateverTheConnectionsEnd_data()
    {
        QTest::addColumn<int>("behaviour");
        QTest::newRow("closes in order") << int(LoopbackLabelPrinter::Behaviour::Receive);
        // The printer keeps the connection open after taking the job, and the job must still count
        // as printed.
        QTest::newRow("keeps the connection") << int(LoopbackLabelPrinter::Behaviour::KeepOpen);
        // A reset after all bytes have arrived must not turn into an error.
        QTest::newRow("resets it") << int(LoopbackLabelPrinter::Behaviour::ResetAfterAll);
    }
    void printedWhateverTheConnectionsEnd()
    {
        QFETCH(int, behaviour);
        CollectingSink log;
        LoopbackLabelPrinter printer{LoopbackLabelPrinter::Behaviour(behaviour)};
        LoopbackSnmpAgent agent;
        agent.values = LoopbackSnmpAgent::printerState(QByteArray::fromHex("0000"), "62mm");
        NetworkLabelPrinterOptions options = optionsFor(agent);
        options.writeTimeout = 5s;
        NetworkLabelPrinterDriver driver({}, options);
        const QSizeF size(167, 120);
        const QString path = writeFile(_dir, pdfPage(size, [size](QPainter &painter) { drawCodeAndText(painter, size); }));

        const Printed printed = printPage(driver, settingsFor("QL_820NWB", 14, printer.address()), path);

        // The log goes into the failure message, to show why the job counted as failed.
        QVERIFY2(!printed.status.isError(), qPrintable(log.text()));
        QTRY_COMPARE(printer.jobs.size(), 1);
        const QlDecodedPage job = decodeQlStream(printer.jobs.first());
        QVERIFY2(job.error.isEmpty(), qPrintable(job.error));
        QCOMPARE(job.printCommand, 0x1A);
        // The "sent to" line is logged in every row, including after a reset.
        QVERIFY2(log.text().contains(QStringLiteral("printPdfFile(): page 1 sent to")), qPrintable(log.text()));
    }

    // The page is rendered on the worker pool, never on the interface thread: while the pool is
    // busy the label waits, and the interface goes on meanwhile.
    void rendersOnAWorker()
    {
        LoopbackLabelPrinter printer;
        LoopbackSnmpAgent agent;
        agent.values = LoopbackSnmpAgent::printerState(QByteArray::fromHex("0000"), "62mm");
        NetworkLabelPrinterDriver driver({}, optionsFor(agent));
        const QSizeF size(167, 120);
        const QString path = writeFile(_dir, pdfPage(size, [size](QPainter &painter) { drawCodeAndText(painter, size); }));
        std::unique_ptr<LabelPrinterHandle> handle = driver.newPrinter();
        waitTask(handle->setPrinterInfo(settingsFor("QL_820NWB", 14, printer.address())));

        // While the pool stays busy the page cannot be rendered; release() lets it proceed.
        BusyWorkerPool pool;
        std::optional<LabelPrintStatus> status;
        // The coroutine is started but not awaited, so the event loop keeps running.
        auto print = [&]() -> QCoro::Task<> { status = co_await handle->printPdfFile(path, 1); };
        QCoro::Task<> printing = print();
        int ticks = 0;
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
        ticker.start(10);
        // The 10 ms ticker must fire at least ten times while the print waits, which shows the
        // interface thread is not blocked.
        QTRY_VERIFY(ticks >= 10);
        QVERIFY(!status);
        // No connection yet: nothing is sent before the page is rendered.
        QCOMPARE(printer.connections, 0);

        // Once the pool is free, the job must finish with no error and one clean job.
        pool.release();
        QTRY_VERIFY(status.has_value());
        QCOMPARE(status->errorCode, LabelPrintStatus::noError);
        QTRY_COMPARE(printer.jobs.size(), 1);
        QVERIFY(decodeQlStream(printer.jobs.first()).error.isEmpty());
    }

    // A printer that gives no answer over SNMP is waited for once in the station's run; one that
    // answers is asked for its state once per job, not per page.
    void snmpAskedOncePerJob_data()
    {
        QTest::addColumn<bool>("snmpAnswers");
        QTest::addColumn<int>("requests");
        // A silent agent is waited for only once in all, and later jobs skip SNMP.
        QTest::newRow("silent printer: one wait in all") << false << 1;
        // Three requests per job (name, presence, state) over two printPDF calls gives 6.
        QTest::newRow("answering printer: name, presence and state per job") << true << 6;
    }
    void snmpAskedOncePerJob()
    {
        QFETCH(bool, snmpAnswers);
        QFETCH(int, requests);
        TestEnvironment env;
        env.setupLocator();
        env.startLogging();
        LoopbackLabelPrinter printer;
        LoopbackSnmpAgent agent;
        agent.values = LoopbackSnmpAgent::printerState(QByteArray::fromHex("0000"), "62mm");
        agent.silent = !snmpAnswers;
        Locator::instance().replaceWith<LabelPrinterDriver>(
            std::make_unique<NetworkLabelPrinterDriver>(configuredLabelPrinterAddresses, optionsFor(agent, 300ms)));
        BrotherSettings settings;
        settings.model = model(QStringLiteral("QL_820NWB"));
        settings.connectionTyp = LabelPort::NET;
        settings.printerAddress = printer.address();
        settings.paperFormatId = QStringLiteral("14");
        getIt<BrotherModel>().setSettings(settings);
        const QSizeF page(167, 120);
        auto draw = [page](QPainter &painter) { drawCodeAndText(painter, page); };

        waitTask(getIt<BrotherService>().printPDF(pdfWithPages(page, {draw, draw})));
        waitTask(getIt<BrotherService>().printPDF(pdfWithPages(page, {draw, draw})));

        // Probe connections leave empty jobs, so only non-empty ones count: two calls of two pages
        // give 4.
        QTRY_COMPARE(printer.jobs.size() - printer.jobs.count(QByteArray()), 4);
        QCOMPARE(agent.requests.size(), requests);
    }

    // The station's driver looks for printers at the address of the label printer settings in use.
    void desktopProbesTheConfiguredAddress()
    {
        LoopbackLabelPrinter printer;
        // Reset before and after, so no earlier registration affects the lookup and none made here
        // affect later tests.
        Locator::instance().reset();
        // Registers the desktop platform, including the driver that getIt returns below.
        setupDesktopPlatform(configuredLabelPrinterAddresses);
        auto settingsInUse = std::make_unique<FixedSettingsInUse>();
        settingsInUse->stored = BrotherSettings();
        settingsInUse->stored->printerAddress = printer.address();
        // The settings the driver's address source reads, holding the loopback printer's address.
        Locator::instance().registerSingleton<LabelPrinterSettingsInUse>(std::move(settingsInUse));

        LabelPrinterDriver &driver = getIt<LabelPrinterDriver>();
        // The desktop platform's driver must be the network one.
        QVERIFY(dynamic_cast<NetworkLabelPrinterDriver *>(&driver));
        const QList<NetLabelPrinter> found = waitTask(driver.netPrinters({QStringLiteral("QL-820NWB")}));
        Locator::instance().reset();

        QCOMPARE(found.size(), 1);
        QCOMPARE(found.first().ipAddress, printer.address());
        // No SNMP agent is set up here, and the one connection is the printer's probe.
        QTRY_COMPARE(printer.connections, 1);
    }

private:
    // Checked in init before each test; all PDFs and failure images go here.
    QTemporaryDir _dir;
};

QTEST_MAIN(TestNetworkLabelPrinter)
#include "tst_network_label_printer.moc"
