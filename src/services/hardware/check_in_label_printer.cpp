/*
 * Prints a check-in's label by joining the stored server domain to the label path and passing that
 * URL to the DocumentPrinter, which is started detached. autoPrint reads the scanner settings
 * first and goes on only in the autoPrintLabel mode, then hands over to printNameBadge. After each
 * wait, a QPointer check ends the task if the object was destroyed meanwhile. autoPrintAfterScreen
 * keeps a parentless printer on its own coroutine frame for when the owning screen is already
 * gone.
 */
#include "check_in_label_printer.h"

#include "di/locator.h"
#include "services/hardware/document_printer.h"
#include "services/local/domain_service.h"
#include "services/settings/scanner_settings_service.h"

#include <QPointer>

CheckInLabelPrinter::CheckInLabelPrinter(QString screenTag, bool useAuth, QObject *screen)
    : QObject(screen)
    , Loggable(std::move(screenTag))
    , _settings(getIt<ScannerSettingsService>())
    , _domains(getIt<DomainService>())
    , _print(getIt<DocumentPrinter>())
    , _useAuth(useAuth)
{
}

QCoro::Task<void> CheckInLabelPrinter::autoPrint(QString labelPath)
{
    // The QPointer becomes null if the parent screen deletes this object while the task waits, so
    // each resumption checks it before touching members.
    QPointer<CheckInLabelPrinter> self(this);
    log(QStringLiteral("autoPrint()"));
    const ScannerSettings settings = co_await _settings.getScannerSettings();
    if (!self || settings.checkinPrintMode != CheckinPrintMode::autoPrintLabel)
        co_return;
    co_await printNameBadge(std::move(labelPath));
}

QCoro::Task<void> CheckInLabelPrinter::printNameBadge(QString labelPath)
{
    QPointer<CheckInLabelPrinter> self(this);
    log(QStringLiteral("printNameBadge(): ") + logValue(labelPath));
    if (labelPath.isEmpty())
        co_return;
    const QString domain = co_await _domains.getDomain();
    if (!self)
        co_return;
    // Plain concatenation with no separator added, so the path is appended directly to whatever
    // getDomain returned.
    const QString url = domain + labelPath;
    log(QStringLiteral("printNameBadge(): printing path: ") + logValue(url));
    // Not awaited: printNameBadge returns as soon as the print task is started.
    startDetached(QStringLiteral("printUsingAppSettings"), _print.printUsingAppSettings(url, AnswerPurpose::labelPdf, _useAuth));
}

QCoro::Task<void> CheckInLabelPrinter::autoPrintAfterScreen(QString screenTag, bool useAuth, QString labelPath)
{
    // Lives as long as this task; the print itself runs on without it once started.
    CheckInLabelPrinter printer(std::move(screenTag), useAuth, nullptr);
    printer.log(QStringLiteral("autoPrintAfterScreen(): the screen is gone, the check-in is not"));
    // The awaited call keeps the local printer alive for the whole of autoPrint; its null parent
    // means no screen can delete it.
    co_await printer.autoPrint(std::move(labelPath));
}
