#include "scanner_service.h"

#include "di/locator.h"
#include "base/exceptions.h"
#include "services/local/navigation_service.h"
#include "services/local/scanner_input_service.h"
#include "services/quorvel/check_in_service.h"
#include "services/quorvel/localization_service.h"
#include "services/settings/scanner_settings_service.h"

namespace {
// The station's own failures print as "Exception: <message>"; the screens show the message.
// Other failures lose their first 11 characters just the same, but never all of their text.
QString shownText(const QString &text)
{
    return text.size() > 11 ? text.mid(11) : text;
}
} // namespace

ScannerService::ScannerService()
    : Loggable(QStringLiteral("ScannerService"))
    , _settings(getIt<ScannerSettingsService>())
    , _input(getIt<ScannerInputService>())
    , _checkIn(getIt<CheckInService>())
    , _navigation(getIt<NavigationService>())
    , _l10n(getIt<LocalizationService>())
{
}

void ScannerService::navigateToGuestDetails(const QString &visitorId)
{
    log(QStringLiteral("navigateToGuestDetails(): ") + visitorId);
    _navigation.navigateToNamedRoute(QStringLiteral("/details"), visitorId);
}

void ScannerService::navigateToGuestDetailsInWeb(const QString &visitorId)
{
    log(QStringLiteral("navigateToGuestDetailsInWeb(): ") + visitorId);
    _navigation.navigateToNamedRoute(QStringLiteral("/more"), visitorId);
}

QCoro::Task<std::optional<ScanResult>> ScannerService::submitScan(QString qrData, std::optional<QList<AgreementResult>> agreements,
                                                                  std::optional<ExplicitGuest> explicitGuest)
{
    log(QStringLiteral("submitScan(): ") + qrData);
    // What is known so far; a failure keeps it.
    ScanResult known;
    try {
        const ScannerSettings settings = co_await _settings.getScannerSettings();
        known.settings = settings;

        if (!explicitGuest)
            explicitGuest = _input.extractExplicitGuest(qrData);
        log(QStringLiteral("submitScan(): explicitGuest: isEscort: %1, escortNr: %2")
                .arg(explicitGuest ? (explicitGuest->isEscort ? QStringLiteral("true") : QStringLiteral("false")) : QStringLiteral("null"),
                     explicitGuest && explicitGuest->escortNr ? QString::number(*explicitGuest->escortNr) : QStringLiteral("null")));

        const GuestInfo guestInfo = co_await _checkIn.getGuestInfoFromQrData(qrData);
        known.guestInfo = guestInfo;
        // An empty id is no id: it would address the request to no visitor at all.
        if (!guestInfo.visitorId || guestInfo.visitorId->isEmpty() || !guestInfo.visitorCount || *guestInfo.visitorCount < 1)
            throw StationException(_l10n.translate(QStringLiteral("SCANNER.ERROR.NO_GUEST_INFO_FOUND")));
        const QString visitorId = *guestInfo.visitorId;
        known.visitorId = visitorId;

        GuestList guestList = _checkIn.getGuestList(guestInfo);
        known.guestList = guestList;

        ScanResult result;
        result.visitorId = visitorId;
        result.guestInfo = guestInfo;
        result.settings = settings;

        if (qrData.startsWith(valueCardPrefix)) {
            log(QStringLiteral("submitScan(): ValueCard logic engaged"));
            const QString ticketId = guestInfo.ticket && guestInfo.ticket->id ? *guestInfo.ticket->id : QString();
            const TicketCheckinResponse response = co_await _checkIn.checkinTicket(visitorId, ticketId);
            result.guestList = guestList;
            result.labelPath = response.labelAsset.value_or(QString());
            result.isTicketScan = true;
            result.ticketResponse = response;
            co_return result;
        }

        if (qrData.startsWith(clientCardPrefix)) {
            log(QStringLiteral("submitScan(): ClientCard logic engaged"));
            result.labelPath = co_await _checkIn.autoCheckOut(guestList, true, visitorId, agreements, guestInfo.checkinId);
            result.guestList = guestList;
            result.isClientCard = true;
            co_return result;
        }

        if (settings.checkinMode == CheckinMode::showDetails) {
            navigateToGuestDetails(visitorId);
            co_return std::nullopt;
        }
        if (settings.checkinMode == CheckinMode::showDetailsInWeb) {
            navigateToGuestDetailsInWeb(visitorId);
            co_return std::nullopt;
        }

        // Agreements are answered before anybody is checked in; the screen submits again with
        // the answers.
        if (!agreements && guestInfo.agreements && !guestInfo.agreements->isEmpty()) {
            ScanResult ask;
            ask.visitorId = visitorId;
            ask.guestInfo = guestInfo;
            ask.needsAgreements = true;
            co_return ask;
        }

        // A single guest's code acts on that guest directly.
        if (!explicitGuest && *guestInfo.visitorCount == 1)
            explicitGuest = ExplicitGuest{false, std::nullopt};

        const CheckinMode mode = settings.checkinMode;
        const bool checkIn = mode == CheckinMode::checkIn || mode == CheckinMode::checkInAndOut;
        const bool checkOut = mode == CheckinMode::checkOut || mode == CheckinMode::checkInAndOut;
        const bool automatic = mode == CheckinMode::autoCheckOut;
        const std::optional<QString> checkinId = guestInfo.checkinId;

        switch (settings.escortCheckinMode) {
        case EscortCheckinMode::manualSelection:
        case EscortCheckinMode::all:
        case EscortCheckinMode::mainGuestOnly: {
            if (settings.escortCheckinMode == EscortCheckinMode::manualSelection && *guestInfo.visitorCount > 1) {
                navigateToGuestDetails(visitorId);
                co_return std::nullopt;
            }
            const bool mainOnly = settings.escortCheckinMode != EscortCheckinMode::all;
            if (automatic)
                result.labelPath = co_await _checkIn.autoCheckOut(guestList, mainOnly, visitorId, agreements, checkinId);
            else
                result.labelPath = co_await _checkIn.checkInGuests(guestList, checkIn, checkOut, mainOnly, visitorId, agreements, checkinId);
            break;
        }
        case EscortCheckinMode::explicitGuest: {
            if (!explicitGuest) {
                navigateToGuestDetails(visitorId);
                co_return std::nullopt;
            }
            qsizetype position = 0;
            if (explicitGuest->isEscort) {
                const qint64 escorts = guestList.size() - 1;
                if (!explicitGuest->escortNr || *explicitGuest->escortNr < 0 || *explicitGuest->escortNr >= escorts)
                    throw StationException(_l10n.translate(QStringLiteral("SCANNER.ERROR.NO_EXPLICIT_GUEST_IN_URL")));
                position = qsizetype(*explicitGuest->escortNr + 1);
            }
            guestList[position].selected = true;
            known.guestList = guestList;

            if (automatic)
                result.labelPath = co_await _checkIn.autoCheckOutSelectedGuests(guestList, visitorId, agreements, checkinId);
            else if (checkOut && (!checkIn || guestList[position].checkedIn))
                result.labelPath = co_await _checkIn.checkOutSelectedGuests(guestList, visitorId, agreements, checkinId);
            else
                result.labelPath = co_await _checkIn.checkInSelectedGuests(guestList, visitorId, agreements, checkinId);
            break;
        }
        }

        result.guestList = guestList;
        co_return result;
    } catch (const std::exception &e) {
        const QString text = exceptionText(e);
        logError(QStringLiteral("submitScan(): Error: Kein gültiges Ticket gefunden: ") + text);
        known.error = shownText(text);
    }
    if (known.error.isEmpty())
        known.error = QStringLiteral("Exception");
    co_return known;
}
