/*
 * Downloads a PDF and routes it to a print path chosen from the scanner settings.
 * printUsingAppSettings guards with _printing. printDocument picks the signed-in or plain
 * download, and both downloads reject web-page bodies through looksLikeDocument before
 * printFromPdfBytes dispatches. The dialogue, silent, share and kiosk paths are started detached,
 * so _printing clears once they start. The label printer path is awaited and keeps the flag set
 * until it finishes. Failures end as snackbar notices or log entries and never propagate to the
 * caller.
 */
#include "print_service.h"

#include "di/locator.h"
#include "base/exceptions.h"
#include "platform/print_system.h"
#include "services/hardware/brother_service.h"
#include "services/local/snackbar_service.h"
#include "services/settings/scanner_settings_service.h"
#include "services/hardware/silent_printer_choice.h"
#include "services/hardware/kiosk_lock_source.h"

#include <algorithm>

namespace {
const QString jobName = QStringLiteral("Document");
const QString noDocument = QStringLiteral("Kein Namenschild zum drucken verfügbar");
} // namespace

PrintService::PrintService()
    : ApiService(QStringLiteral("PrintService"), SignIn::Sent)
    , _snackbar(getIt<SnackbarService>())
    , _scannerSettings(getIt<ScannerSettingsService>())
    , _printSystem(getIt<PrintSystem>())
    , _silentPrinter(getIt<SilentPrinterChoice>())
    , _brother(getIt<BrotherService>())
    , _kiosk(getIt<KioskLockSource>())
{
}

bool PrintService::looksLikeDocument(const QByteArray &body)
{
    return !body.contains("doctype");
}

QCoro::Task<void> PrintService::printUsingAppSettings(QString url, AnswerPurpose document, bool useAuth)
{
    log(QStringLiteral("printUsingAppSettings(): url: ") + logValue(url) + QStringLiteral(", useAuth: ") + boolText(useAuth));
    // Checked and set before the first wait, so two quick requests cannot both pass.
    if (_printing) {
        _snackbar.showSnackBar(QStringLiteral("Es läuft bereits ein Druckprozess"), true);
        co_return;
    }
    // Set before the first co_await, so a second call arriving during the download sees it and is
    // refused.
    _printing = true;
    try {
        co_await printDocument(url, document, useAuth);
    } catch (const std::exception &e) {
        // Nobody waits for this task: a failure must leave a trace here or nowhere.
        logError(QStringLiteral("printUsingAppSettings(): Error: Printing failed"));
        logError(QStringLiteral("printUsingAppSettings(): Ex: ") + exceptionText(e));
    }
    // Reached after the catch as well, so a failed download or print does not leave the flag set
    // and block every later print.
    _printing = false;
}

QCoro::Task<void> PrintService::printDocument(QString url, AnswerPurpose document, bool useAuth)
{
    // useAuth selects the request that carries the sign-in; otherwise the URL is fetched as a
    // plain request.
    if (useAuth)
        co_await printFromUrlWithAuth(url, document);
    else
        co_await printFromUrl(url, document);
}

QCoro::Task<void> PrintService::printFromUrl(QString url, AnswerPurpose document)
{
    HttpRequest request;
    request.url = url;
    request.purpose = document;
    const HttpResponse response = co_await send(QStringLiteral("printFromUrl"), std::move(request));
    log(QStringLiteral("printFromUrl(): body: ") + bodyForLog(response.body));
    // The status is not looked at: whatever is not a web page is printed.
    if (!looksLikeDocument(response.body)) {
        _snackbar.showSnackBar(noDocument, true);
        co_return;
    }
    co_await printFromPdfBytes(response.body);
}

QCoro::Task<void> PrintService::printFromUrlWithAuth(QString url, AnswerPurpose document)
{
    // A GET that sendAuthorisedTo sends to the full URL given, with the access token attached.
    AuthorisedRequest request = AuthorisedRequest::get();
    request.purpose = document;
    const HttpResponse response = co_await sendAuthorisedTo(QStringLiteral("printFromUrlWithAuth"), url, std::move(request));
    log(QStringLiteral("printFromUrlWithAuth(): status: ") + QString::number(response.statusCode));
    log(QStringLiteral("printFromUrlWithAuth(): body: ") + bodyForLog(response.body));
    // Three rejections share one notice: for example a 404, an empty 200 body, or a 200 web page
    // all show noDocument and print nothing.
    if (response.statusCode != 200 || response.body.isEmpty() || !looksLikeDocument(response.body)) {
        _snackbar.showSnackBar(noDocument, true);
        co_return;
    }
    co_await printFromPdfBytes(response.body);
}

QCoro::Task<void> PrintService::printFromPdfBytes(QByteArray bytes)
{
    // Read afresh: a change on the settings screen holds for the very next print.
    const ScannerSettings settings = co_await _scannerSettings.getScannerSettings();
    // The dialogue's "print to file" would let a guest browse and write the file system: the
    // kiosk never shows it.
    if (_kiosk.kioskLocked() && (settings.printMode == PrintMode::normal || settings.printMode == PrintMode::share)) {
        // In the kiosk, both dialogue modes go to the default printer instead; silent and label
        // printer modes fall through to the switch unchanged.
        startDetached(QStringLiteral("printUsingKioskDefault"), printUsingKioskDefault(bytes));
        log(QStringLiteral("printFromPdfBytes(): end"));
        co_return;
    }
    // The detached cases return at once; only the label printer is awaited, so only it holds
    // _printing until the print is done.
    switch (settings.printMode) {
    case PrintMode::normal:
        startDetached(QStringLiteral("printUsingOSDefault"), printUsingOSDefault(bytes));
        break;
    case PrintMode::silent:
        startDetached(QStringLiteral("printUsingSilent"), printUsingSilent(bytes));
        break;
    case PrintMode::share:
        startDetached(QStringLiteral("printUsingShare"), printUsingShare(bytes));
        break;
    case PrintMode::brother:
        co_await printUsingBrother(bytes);
        break;
    }
    log(QStringLiteral("printFromPdfBytes(): end"));
}

QCoro::Task<void> PrintService::printUsingOSDefault(QByteArray bytes)
{
    try {
        const QPageSize a4(QPageSize::A4);
        // An A4 page size is passed to the dialogue; any exception becomes the snackbar's generic
        // error notice.
        co_await _printSystem.printWithDialog(bytes, jobName, a4);
    } catch (const std::exception &e) {
        logError(QStringLiteral("printPdfBytes(): Error while sending normal print: ") + exceptionText(e));
        _snackbar.logError();
    }
}

QCoro::Task<void> PrintService::printUsingKioskDefault(QByteArray bytes)
{
    try {
        QCoro::Task<QList<Printer>> listing = _printSystem.printers();
        const QList<Printer> printers = co_await std::move(listing);
        // The first printer flagged as the system default is used; with none, nothing prints and
        // an error notice is shown.
        const auto chosen = std::find_if(printers.begin(), printers.end(), [](const Printer &p) { return p.isDefault; });
        if (chosen == printers.end()) {
            log(QStringLiteral("printUsingKioskDefault(): the system has no default printer; nothing printed"));
            _snackbar.logError();
            co_return;
        }
        // Sent with a default DirectPrintFormat; a false result is only logged and raises no
        // notice.
        const bool sent = co_await _printSystem.printDirect(*chosen, bytes, jobName, DirectPrintFormat());
        log(QStringLiteral("printUsingKioskDefault(): sent without a dialogue: ") + boolText(sent));
    } catch (const std::exception &e) {
        logError(QStringLiteral("printUsingKioskDefault(): Error: ") + exceptionText(e));
        _snackbar.logError();
    }
}

QCoro::Task<void> PrintService::printUsingSilent(QByteArray bytes)
{
    try {
        // Copied by value before the wait, so a settings change during the printer listing does
        // not alter this print.
        const PrintSettings settings = _silentPrinter.settings();
        if (!settings.printer) {
            log(QStringLiteral("printPdfBytes(): No printer in print settings"));
            _snackbar.showSnackBar(QStringLiteral("Kein Drucker gewählt!"), true);
            co_return;
        }
        const Printer chosen = *settings.printer;
        QCoro::Task<QList<Printer>> listing = _printSystem.printers();
        const QList<Printer> printers = co_await std::move(listing);
        // The stored printer must still be listed by the system, compared with isSamePrinter.
        const bool listed = std::any_of(printers.begin(), printers.end(), [&](const Printer &p) { return p.isSamePrinter(chosen); });
        if (!listed) {
            log(QStringLiteral("printPdfBytes(): Printer no longer available"));
            _snackbar.showSnackBar(QStringLiteral("Drucker ist nicht mehr Verfügbar!"), true);
            // The chosen printer is dropped, so the user has to pick one again.
            _silentPrinter.forgetPrinter();
            co_return;
        }
        _snackbar.showSnackBar(QStringLiteral("Sende an Drucker!"));
        DirectPrintFormat format;
        // Only the orientation comes from the settings; the rest of the format stays at its
        // defaults.
        format.landscape = settings.printLandscape;
        const bool sent = co_await _printSystem.printDirect(chosen, bytes, jobName, format);
        log(QStringLiteral("printPdfBytes(): silent print sent: ") + boolText(sent));
    } catch (const std::exception &e) {
        logError(QStringLiteral("printPdfBytes(): Error while sending silent print: ") + exceptionText(e));
        _snackbar.logError();
    }
}

QCoro::Task<void> PrintService::printUsingShare(QByteArray bytes)
{
    // The desktop shares a document by printing it through the same dialogue.
    try {
        const QPageSize a4(QPageSize::A4);
        // Same dialogue as printUsingOSDefault, but a failure is only logged and shows no notice.
        co_await _printSystem.printWithDialog(bytes, jobName, a4);
    } catch (const std::exception &e) {
        // Not waited for by anybody: log rather than lose the failure.
        logError(QStringLiteral("printUsingShare(): Error: ") + exceptionText(e));
    }
}

QCoro::Task<void> PrintService::printUsingBrother(QByteArray bytes)
{
    // Awaited, unlike the other modes, so printUsingAppSettings stays busy until the label printer
    // finishes.
    co_await _brother.printPDF(bytes);
}

QCoro::Task<void> PrintService::pickSilentPrinter(QObject *screen)
{
    // Empty when the user cancels the picker, in which case the stored choice is left as it was.
    const std::optional<Printer> chosen = co_await _printSystem.pickPrinter(screen);
    if (!chosen) {
        log(QStringLiteral("pickSilentPrinter(): no printer chosen"));
        co_return;
    }
    log(QStringLiteral("pickSilentPrinter(): ") + chosen->toString());
    PrintSettings settings;
    settings.printer = chosen;
    // The new printer takes over the orientation already stored.
    settings.printLandscape = _silentPrinter.settings().printLandscape;
    _silentPrinter.setSettings(settings);
}
