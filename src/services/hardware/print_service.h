#pragma once

#include "services/hardware/document_printer.h"
#include "services/quorvel/api_service.h"

#include <QByteArray>
#include <QString>
#include <qcoro/qcorotask.h>

class BrotherService;
class KioskLockSource;
class PrintSystem;
class ScannerSettingsService;
class SilentPrinterChoice;
class SnackbarService;

// Name tags and tickets fetched as PDF and printed the way the check-in settings say: through the
// print dialogue, silently to the chosen printer, or on the label printer. Every outcome reaches
// the user as a notice; callers do not wait.
class PrintService : public ApiService, public DocumentPrinter
{
public:
    PrintService();

    // Refused with a notice while another print is downloading or on the label printer.
    QCoro::Task<void> printUsingAppSettings(QString url, AnswerPurpose document, bool useAuth = false) override;

    QCoro::Task<void> printFromUrl(QString url, AnswerPurpose document);
    QCoro::Task<void> printFromUrlWithAuth(QString url, AnswerPurpose document);
    QCoro::Task<void> printFromPdfBytes(QByteArray bytes);
    QCoro::Task<void> printUsingOSDefault(QByteArray bytes);
    QCoro::Task<void> printUsingSilent(QByteArray bytes);
    QCoro::Task<void> printUsingShare(QByteArray bytes);
    QCoro::Task<void> printUsingBrother(QByteArray bytes);
    // In the kiosk, in place of the dialogue: the system's default printer, asked nothing.
    QCoro::Task<void> printUsingKioskDefault(QByteArray bytes);

    // Lets the user choose the silent printer; keeps the orientation. Cancelling changes nothing.
    QCoro::Task<void> pickSilentPrinter(QObject *screen);

    bool isPrinting() const { return _printing; }

    // A body is a document unless it contains "doctype" (lower case: a web page).
    static bool looksLikeDocument(const QByteArray &body);

private:
    QCoro::Task<void> printDocument(QString url, AnswerPurpose document, bool useAuth);

    SnackbarService &_snackbar;
    ScannerSettingsService &_scannerSettings;
    PrintSystem &_printSystem;
    SilentPrinterChoice &_silentPrinter;
    BrotherService &_brother;
    KioskLockSource &_kiosk;
    bool _printing = false;
};
