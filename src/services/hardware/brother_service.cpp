/*
 * Prints a PDF on a label printer. printPDF builds driver settings from the settings in use, and
 * the network or Bluetooth discovery helper fills in the address, model and label index. The bytes
 * are then written to a temporary file in a private folder, and the connection is opened and the
 * file printed page by page. The snackbar reports each stage and the outcome. Every std::exception
 * on that path is caught and logged. Cleanup after the try block closes any connection that was
 * opened and removes the temporary file.
 */
#include "brother_service.h"

#include "di/locator.h"
#include "entities/settings/brother_settings.h"
#include "base/exceptions.h"
#include "base/private_folder.h"
#include "services/hardware/label_printer_settings_in_use.h"
#include "services/local/pdf_service.h"
#include "services/local/permission_service.h"
#include "services/local/snackbar_service.h"

#include <chrono>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <memory>

namespace {
// Surrounding blanks are trimmed and the rest must be a whole number: " 12" gives 12, while "abc"
// or an empty id throws.
int labelIndexOf(const QString &paperFormatId)
{
    bool ok = false;
    const int index = paperFormatId.trimmed().toInt(&ok);
    if (!ok)
        throw StationException(QStringLiteral("Invalid paperFormatId: ") + paperFormatId);
    return index;
}

// Gives the bracketed form used in the log lines, e.g. "[a, b]", or "[]" when nothing was found.
QString listText(const QStringList &items)
{
    return QLatin1Char('[') + items.join(QStringLiteral(", ")) + QLatin1Char(']');
}
} // namespace

BrotherService::BrotherService()
    : Loggable(QStringLiteral("BrotherService"))
    , _driver(getIt<LabelPrinterDriver>())
    , _snackbar(getIt<SnackbarService>())
    , _permissions(getIt<PermissionService>())
    , _pdf(getIt<PdfService>())
    , _settingsInUse(getIt<LabelPrinterSettingsInUse>())
{
}

QCoro::Task<LabelPrinterSettings> BrotherService::getNetPrinters(LabelPrinterSettings record, BrotherSettings settings)
{
    try {
        const QStringList models{settings.model.displayName()};
        const QList<NetLabelPrinter> printers = co_await _driver.netPrinters(models, LabelPrinterDriver::NetSearch::TypedAddress);
        QStringList texts;
        for (const NetLabelPrinter &printer : printers)
            texts.append(toString(printer));
        log(QStringLiteral("printUsingBrother(): printers: ") + listText(texts));
        if (!printers.isEmpty()) {
            // Fields go into a copy that replaces record only after all of them are set. So a
            // paperFormatId that fails to parse throws into the catch below and leaves record
            // exactly as the caller passed it.
            LabelPrinterSettings filled = record;
            filled.ipAddress = settings.printerAddress.value_or(QString());
            filled.model = settings.model;
            filled.labelIndex = labelIndexOf(settings.paperFormatId);
            record = filled;
        }
    } catch (const std::exception &e) {
        logError(QStringLiteral("printUsingBrother(): Error printing in Net Mode: ") + exceptionText(e));
    }
    co_return record;
}

QCoro::Task<LabelPrinterSettings> BrotherService::getBluetoothPrinters(LabelPrinterSettings record, BrotherSettings settings)
{
    try {
        // A refusal is turned into an exception, so it takes the same logged path as a driver
        // failure and the record comes back unchanged.
        const bool permitted = co_await _permissions.getBluetoothPermissions();
        if (!permitted)
            throw StationException(QStringLiteral("Missing permissions for bluetooth"));
        const QStringList models{settings.model.displayName()};
        const QList<BluetoothLabelPrinter> printers = co_await _driver.bluetoothPrinters(models);
        QStringList texts;
        for (const BluetoothLabelPrinter &printer : printers)
            texts.append(toString(printer));
        log(QStringLiteral("printUsingBrother(): bluethooth printers: ") + listText(texts));
        if (!printers.isEmpty()) {
            LabelPrinterSettings filled = record;
            filled.macAddress = settings.printerAddress.value_or(QString());
            filled.model = settings.model;
            // Unlike network mode, an empty paper format id is allowed here and becomes -1 instead
            // of throwing.
            filled.labelIndex = settings.paperFormatId.isEmpty() ? -1 : labelIndexOf(settings.paperFormatId);
            record = filled;
        }
    } catch (const std::exception &e) {
        logError(QStringLiteral("printUsingBrother(): Error while printing in Bluetooth Mode: ") + exceptionText(e));
    }
    co_return record;
}

QString BrotherService::privatePrintFolder()
{
    // The session's runtime folder is the user's alone (Qt makes one with 0700 where the session
    // has none); the label document carries a guest's name.
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    // An empty result makes printPDF fail with a logged error before any file is written.
    if (runtime.isEmpty())
        return {};
    const QString folder = runtime + QStringLiteral("/quorvel-checkin");
    return makePrivateFolder(folder) ? folder : QString();
}

QCoro::Task<void> BrotherService::printPDF(QByteArray bytes)
{
    log(QStringLiteral("print()"));
    _snackbar.showSnackBar(QStringLiteral("Verbinde mit Drucker..."));

    std::unique_ptr<LabelPrinterHandle> printer;
    bool connected = false;
    // Removed when this ends, however it ends.
    std::unique_ptr<QTemporaryFile> document;
    QString tempPath;
    try {
        printer = _driver.newPrinter();
        // With no settings in use, record keeps its defaults and the discovery step below sees
        // default-constructed settings.
        const BrotherSettings settings = _settingsInUse.settings().value_or(BrotherSettings());
        LabelPrinterSettings record;
        if (_settingsInUse.settings()) {
            record.printMode = settings.printMode;
            record.autoCut = settings.autoCut;
            record.port = settings.connectionTyp;
            record.align = settings.alignment;
            record.orientation = settings.orientation;
        }

        // Any port other than network or Bluetooth ends the job right here. No connection has been
        // opened and no file written, so the cleanup below has nothing to do.
        if (record.port == LabelPort::NET) {
            LabelPrinterSettings found = co_await getNetPrinters(record, settings);
            record = found;
        } else if (record.port == LabelPort::BLUETOOTH) {
            LabelPrinterSettings found = co_await getBluetoothPrinters(record, settings);
            record = found;
        } else {
            co_return;
        }

        log(QStringLiteral("printUsingBrother(): default paper: ") + QString::number(settings.model.defaultPaper));
        co_await printer->setPrinterInfo(record);

        const QString folder = privatePrintFolder();
        document = std::make_unique<QTemporaryFile>(folder + QStringLiteral("/print_XXXXXX.pdf"));
        // The empty-folder test comes first, so open() is never tried on a path directly under the
        // root folder.
        if (folder.isEmpty() || !document->open())
            throw StationException(QStringLiteral("Could not create a temporary file in ") + folder + QStringLiteral(": ")
                                   + document->errorString());
        tempPath = document->fileName();
        if (document->write(bytes) != bytes.size() || !document->flush())
            throw StationException(QStringLiteral("Could not write ") + tempPath + QStringLiteral(": ") + document->errorString());
        // The file stays on disk after close(), because the temporary file object removes it only
        // when destroyed, and the driver reads it by path.
        document->close();

        // Set before startCommunication(), so a throw from that call still leads to
        // endCommunication() below.
        connected = true; // closed afterwards whatever the driver answers
        const bool answer = co_await printer->startCommunication();
        log(QStringLiteral("printUsingBrother(): connected: ") + boolText(answer));
        _snackbar.showSnackBar(QStringLiteral("Druckauftrag verschickt!"));

        // Pages are numbered from 1. With a count of 0 the loop prints nothing and success is
        // still reported. The first page whose status is an error stops the loop, and the
        // remaining pages are not printed.
        const int pages = co_await _pdf.getPdfPageCount(tempPath);
        for (int page = 1; page <= pages; ++page) {
            const LabelPrintStatus status = co_await printer->printPdfFile(tempPath, page);
            log(QStringLiteral("printUsingBrother(): printed page ") + QString::number(page) + QStringLiteral(": ") + status.errorCode);
            if (status.isError())
                throw StationException(QStringLiteral("Error while printing page ") + QString::number(page) + QStringLiteral(": ") + status.errorCode);
        }
        _snackbar.showSnackBar(QStringLiteral("Druck Erfolgreich!"), false, true);
    } catch (const std::exception &e) {
        logError(QStringLiteral("printUsingBrother(): Error: Printing failed: ") + exceptionText(e));
        _snackbar.showSnackBar(QStringLiteral("Fehler beim drucken!"), true);
    }

    // Whatever was opened or written is closed and removed, also after a failure.
    if (connected) {
        try {
            // A failure while closing is only logged, so the temporary file is still removed.
            co_await printer->endCommunication();
        } catch (const std::exception &e) {
            logError(QStringLiteral("printUsingBrother(): Error: closing the connection: ") + exceptionText(e));
        }
    }
    // The connection is closed before the file is removed. Destroying the object normally deletes
    // the file; the check below catches a file that is still there.
    document.reset();
    if (!tempPath.isEmpty() && QFile::exists(tempPath) && !QFile::remove(tempPath))
        logError(QStringLiteral("printUsingBrother(): Error: could not remove ") + tempPath);
}
