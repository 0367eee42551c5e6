/*
 * Connects the station to the desktop print service through libcups and to Qt's print dialogue.
 * The blocking libcups calls for listing queues and sending jobs run on a worker through onWorker,
 * while the dialogues run on the calling thread and need a widget application. pickPrinter() lists
 * the queues, shows them as names and maps the chosen index back to a Printer. printWithDialog()
 * either writes the PDF straight to the chosen file or sends it with the dialogue's copy count,
 * and printDirect() sends it with options derived from the page format. sendToQueue() creates a
 * job, sends the PDF as one document and finishes it, throwing PrintException with the service's
 * reason at each step that fails.
 */
#include "cups_print_system.h"

#include "base/on_worker.h"

#include <QApplication>
#include <QFile>
#include <QInputDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <cmath>
#include <cups/cups.h>

namespace {
// The text libcups keeps for the last failed call on this thread; it has to be read before another
// libcups call replaces it.
QString cupsError()
{
    return QString::fromUtf8(cupsLastErrorString());
}

std::optional<QString> nonEmpty(const QString &text)
{
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

void requireWidgets()
{
    // qobject_cast fails under a QCoreApplication or QGuiApplication, where widget dialogues
    // cannot be made, so the dialogues throw a PrintException there instead.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        throw PrintException(QStringLiteral("The print dialogue needs a widget application"));
}
} // namespace

QCoro::Task<QList<Printer>> CupsPrintSystem::printers()
{
    // Listing asks the print service for every queue; a silent print asks before each job, and
    // the interface must not wait for the answer (Qt's own listing also fetches every PPD).
    QCoro::Task<QList<Printer>> listing = onWorker([] { return listQueues(); });
    QList<Printer> list = co_await std::move(listing);
    co_return list;
}

QList<Printer> CupsPrintSystem::listQueues()
{
    cups_dest_t *dests = nullptr;
    // cupsGetDests2 allocates the array; it is freed below with the same count, after every field
    // has been copied into a QString.
    const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    QList<Printer> result;
    result.reserve(count);
    for (int i = 0; i < count; ++i) {
        const cups_dest_t &dest = dests[i];
        // cupsGetOption gives null for an absent option, and fromUtf8 turns that into an empty
        // string, which the fields below treat as missing.
        const auto option = [&dest](const char *name) { return QString::fromUtf8(cupsGetOption(name, dest.num_options, dest.options)); };
        Printer printer;
        printer.url = QString::fromUtf8(dest.name);
        // The url also names the instance: queue "label" with instance "wide" becomes
        // "label/wide".
        if (dest.instance)
            printer.url += QLatin1Char('/') + QString::fromUtf8(dest.instance);
        const QString description = option("printer-info");
        printer.name = description.isEmpty() ? printer.url : description;
        printer.model = nonEmpty(option("printer-make-and-model"));
        printer.location = nonEmpty(option("printer-location"));
        printer.isDefault = dest.is_default != 0;
        // A stopped queue is the one state the print service calls an error.
        printer.available = option("printer-state") != QString::number(IPP_PRINTER_STOPPED);
        result.append(printer);
    }
    cupsFreeDests(count, dests);
    return result;
}

QCoro::Task<std::optional<Printer>> CupsPrintSystem::pickPrinter(QObject *screen)
{
    QCoro::Task<QList<Printer>> listing = printers();
    const QList<Printer> list = co_await std::move(listing);
    QStringList names;
    for (const Printer &printer : list)
        names.append(printer.name == printer.url ? printer.name : printer.name + QStringLiteral(" (") + printer.url + QLatin1Char(')'));
    const std::optional<int> index = runPrinterPicker(names, screen);
    // The index is checked against the list, because the picker's indexOf can give -1.
    if (!index || *index < 0 || *index >= list.size())
        co_return std::nullopt;
    co_return list.at(*index);
}

QCoro::Task<bool> CupsPrintSystem::printWithDialog(QByteArray pdf, QString jobName, QPageSize pageSize)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(jobName);
    printer.setPageSize(pageSize);
    if (!runPrintDialog(printer))
        co_return false;
    // Qt reports PdfFormat with a file name when the user chose to print to a file.
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty()) {
        // "Print to file": the document already is a PDF.
        QFile file(printer.outputFileName());
        if (!file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size())
            throw PrintException(QStringLiteral("Could not write ") + file.fileName() + QStringLiteral(": ") + file.errorString());
        co_return true;
    }
    JobOptions options;
    // A single copy adds no option.
    if (printer.copyCount() > 1)
        options.append({"copies", QByteArray::number(printer.copyCount())});
    QCoro::Task<int> handOver = sendToQueueOnWorker(printer.printerName(), pdf, jobName, options);
    co_await std::move(handOver);
    co_return true;
}

QCoro::Task<bool> CupsPrintSystem::printDirect(Printer printer, QByteArray pdf, QString jobName, DirectPrintFormat format)
{
    QCoro::Task<int> handOver = sendToQueueOnWorker(printer.url, pdf, jobName, directPrintOptions(format));
    co_await std::move(handOver);
    co_return true;
}

QCoro::Task<int> CupsPrintSystem::sendToQueueOnWorker(QString queue, QByteArray pdf, QString jobName, JobOptions options)
{
    // Each call to the print service waits for its answer, and a busy or slow one takes a while
    // for a job: that waiting must not stop the interface. libcups keeps a connection per thread.
    QCoro::Task<int> sending = onWorker([queue, pdf, jobName, options] { return sendToQueue(queue, pdf, jobName, options); });
    const int job = co_await std::move(sending);
    co_return job;
}

CupsPrintSystem::JobOptions CupsPrintSystem::directPrintOptions(const DirectPrintFormat &format)
{
    // Millimetres to points at 72 per inch and 25.4 mm per inch, rounded: 10 mm gives 28.35, which
    // is sent as 28.
    const auto points = [](double mm) { return QByteArray::number(qRound(mm * 72.0 / 25.4)); };
    const QSizeF size = format.pageSize.size(QPageSize::Millimeter);
    // A4 uses its standard media name. Any other size is named from its rounded millimetres, so 62
    // x 29.3 mm gives custom_62x29mm.
    const QByteArray media = format.pageSize.id() == QPageSize::A4
        ? QByteArray("iso_a4_210x297mm")
        : "custom_" + QByteArray::number(qRound(size.width())) + "x" + QByteArray::number(qRound(size.height())) + "mm";
    return {
        {"media", media},
        // 3 portrait, 4 landscape (turned 90 degrees counter-clockwise).
        {"orientation-requested", format.landscape ? "4" : "3"},
        {"page-left", points(format.marginsMm.left())},
        {"page-right", points(format.marginsMm.right())},
        {"page-top", points(format.marginsMm.top())},
        {"page-bottom", points(format.marginsMm.bottom())},
    };
}

int CupsPrintSystem::sendToQueue(const QString &queue, const QByteArray &pdf, const QString &jobName, const JobOptions &options)
{
    // Checked before any call to the print service, so an empty queue gets its own message.
    if (queue.isEmpty())
        throw PrintException(QStringLiteral("No printer queue"));
    const QByteArray queueName = queue.toUtf8();
    const QByteArray title = jobName.toUtf8();
    cups_option_t *cupsOptions = nullptr;
    int count = 0;
    // cupsAddOption may move the array and returns the new count, so both are carried through the
    // loop.
    for (const auto &[name, value] : options)
        count = cupsAddOption(name.constData(), value.constData(), count, &cupsOptions);
    const int job = cupsCreateJob(CUPS_HTTP_DEFAULT, queueName.constData(), title.constData(), count, cupsOptions);
    cupsFreeOptions(count, cupsOptions);
    if (job == 0)
        throw PrintException(QStringLiteral("Could not create a job on ") + queue + QStringLiteral(": ") + cupsError());
    // The last argument marks this as the job's final document; HTTP_STATUS_CONTINUE means the
    // service is ready for the bytes.
    if (cupsStartDocument(CUPS_HTTP_DEFAULT, queueName.constData(), job, title.constData(), CUPS_FORMAT_PDF, 1) != HTTP_STATUS_CONTINUE) {
        // The reason is read before the cancel, which would replace the last error.
        const QString reason = cupsError();
        cupsCancelJob2(CUPS_HTTP_DEFAULT, queueName.constData(), job, 0);
        throw PrintException(QStringLiteral("Could not start the document on ") + queue + QStringLiteral(": ") + reason);
    }
    if (cupsWriteRequestData(CUPS_HTTP_DEFAULT, pdf.constData(), static_cast<size_t>(pdf.size())) != HTTP_STATUS_CONTINUE) {
        const QString reason = cupsError();
        // The document is finished first, so the open request ends before the cancel goes out on
        // the same connection.
        cupsFinishDocument(CUPS_HTTP_DEFAULT, queueName.constData());
        cupsCancelJob2(CUPS_HTTP_DEFAULT, queueName.constData(), job, 0);
        throw PrintException(QStringLiteral("Could not send the document to ") + queue + QStringLiteral(": ") + reason);
    }
    // A document the service did not accept is not cancelled here; only the reason is passed on.
    if (cupsFinishDocument(CUPS_HTTP_DEFAULT, queueName.constData()) != IPP_STATUS_OK)
        throw PrintException(QStringLiteral("The printer did not take the document: ") + cupsError());
    return job;
}

bool CupsPrintSystem::runPrintDialog(QPrinter &printer)
{
    requireWidgets();
    QPrintDialog dialog(&printer);
    dialog.setWindowTitle(printer.docName());
    return dialog.exec() == QDialog::Accepted;
}

std::optional<int> CupsPrintSystem::runPrinterPicker(const QStringList &names, QObject *screen)
{
    requireWidgets();
    Q_UNUSED(screen); // The QML screen is no widget; the dialogue is centred on its own.
    if (names.isEmpty()) {
        QMessageBox::information(nullptr, QStringLiteral("Drucker"), QStringLiteral("Keine Drucker gefunden"));
        return std::nullopt;
    }
    bool ok = false;
    const QString chosen = QInputDialog::getItem(nullptr, QStringLiteral("Drucker"), QStringLiteral("Drucker wählen"), names, 0, false, &ok);
    if (!ok)
        return std::nullopt;
    // indexOf maps the chosen text back to its position; when two names are equal, the first one
    // is returned.
    return names.indexOf(chosen);
}
