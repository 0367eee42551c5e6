#pragma once

#include "platform/label_printer_driver.h"
#include "services/local/logging_service.h"

#include <QByteArray>
#include <qcoro/qcorotask.h>

struct BrotherSettings;
class LabelPrinterDriver;
class LabelPrinterSettingsInUse;
class PdfService;
class PermissionService;
class SnackbarService;

// Prints PDFs page by page on a label printer through the label printer driver, with the settings
// in use. Tells the user the outcome itself.
class BrotherService : private Loggable
{
public:
    BrotherService();

    QCoro::Task<void> printPDF(QByteArray bytes);
    // Where the document waits for the driver: a folder only this user can open; empty when
    // none can be made.
    static QString privatePrintFolder();

    // Discovery: fills the record with the stored address, model and label index when the driver
    // finds printers of the stored model. Failures are logged and leave the record as it was.
    QCoro::Task<LabelPrinterSettings> getNetPrinters(LabelPrinterSettings record, BrotherSettings settings);
    QCoro::Task<LabelPrinterSettings> getBluetoothPrinters(LabelPrinterSettings record, BrotherSettings settings);

private:
    LabelPrinterDriver &_driver;
    SnackbarService &_snackbar;
    PermissionService &_permissions;
    PdfService &_pdf;
    LabelPrinterSettingsInUse &_settingsInUse;
};
