/*
 * Turns a scanned text into a check-in, a check-out or a move to the guest's screen. submitScan
 * reads the scanner settings, finds the named person and asks the check-in service for the guest's
 * info and party list. It then picks one branch: value card, client card, a details mode, the
 * agreement question, or the escort mode's check-in. Each step stores what it learned in a partial
 * result, which comes back with an error text when a std::exception escapes. Before opening a
 * guest's screen it checks that the user is still on the screen where the scan began.
 */
#include "scanner_service.h"

#include "di/locator.h"
#include "base/exceptions.h"
#include "services/local/navigation_service.h"
#include "services/local/route_state.h"
#include "services/local/scanner_input_service.h"
#include "services/quorvel/check_in_service.h"
#include "services/quorvel/localization_service.h"
#include "services/settings/scanner_settings_service.h"

namespace {
// The screens show a failure's message without its type prefix ("Exception: ", also
// "NetworkException: " and the others), and a foreign failure's text whole. Cutting a fixed 11
// characters, as the "Exception: " prefix alone would need, left "ption: Connection refused" on
// the red card for a lost connection.
QString shownText(const std::exception &e)
{
    if (auto *own = dynamic_cast<const QuorvelError *>(&e))
        return own->message();
    return QString::fromUtf8(e.what());
}

// The way the check-in modes that send a list move a party (the automatic check-out has its own
// operations).
CheckDirection directionOf(CheckinMode mode)
{
    // Every other mode counts as check-in, including the automatic check-out and both details
    // modes.
    if (mode == CheckinMode::checkOut)
        return CheckDirection::checkOut;
    if (mode == CheckinMode::checkInAndOut)
        return CheckDirection::both;
    return CheckDirection::checkIn;
}
} // namespace

ScannerService::ScannerService()
    : Loggable(QStringLiteral("ScannerService"))
    , _settings(getIt<ScannerSettingsService>())
    , _input(getIt<ScannerInputService>())
    , _checkIn(getIt<CheckInService>())
    , _navigation(getIt<NavigationService>())
    , _route(getIt<RouteState>())
    , _localization(getIt<LocalizationService>())
{
}

QString ScannerService::translate(const QString &key) const
{
    return _localization.translate(key);
}

// Compares the route at the time of the scan with the route now, so a slow answer does not pull
// the user off a screen they have moved to.
bool ScannerService::stillOn(const QString &scannedOn, const QString &visitorId) const
{
    const QString now = _route.currentRoute();
    if (now == scannedOn)
        return true;
    log(QStringLiteral("submitScan(): the screen changed from %1 to %2 while waiting; not opening the guest %3")
            .arg(scannedOn, now, logValue(visitorId)));
    return false;
}

void ScannerService::navigateToGuestDetails(const QString &visitorId)
{
    log(QStringLiteral("navigateToGuestDetails(): ") + logValue(visitorId));
    // The visitor id travels as the route's text argument.
    _navigation.navigateToNamedRoute(QStringLiteral("/details"), visitorId);
}

void ScannerService::navigateToGuestDetailsInWeb(const QString &visitorId)
{
    log(QStringLiteral("navigateToGuestDetailsInWeb(): ") + logValue(visitorId));
    _navigation.navigateToNamedRoute(QStringLiteral("/more"), visitorId);
}

QCoro::Task<std::optional<ScanResult>> ScannerService::submitScan(QString qrData, std::optional<QList<AgreementResult>> agreements,
                                                                  std::optional<ExplicitGuest> explicitGuest)
{
    log(QStringLiteral("submitScan(): ") + logValue(qrData));
    // Taken before the first await, so stillOn compares against the screen where the scan began.
    const QString scannedOn = _route.currentRoute();
    // What is known so far; a failure keeps it.
    ScanResult known;
    try {
        const ScannerSettings settings = co_await _settings.getScannerSettings();
        known.settings = settings;

        // A person given by the screen wins over the text. A malformed escort number throws
        // FormatException here and ends in the error result.
        if (!explicitGuest)
            explicitGuest = _input.extractExplicitGuest(qrData);
        log(QStringLiteral("submitScan(): explicitGuest: isEscort: %1, escortNr: %2")
                .arg(explicitGuest ? boolText(explicitGuest->isEscort) : QStringLiteral("null"),
                     explicitGuest && explicitGuest->escortNr ? QString::number(*explicitGuest->escortNr) : QStringLiteral("null")));

        const GuestInfo guestInfo = co_await _checkIn.getGuestInfoFromQrData(qrData);
        known.guestInfo = guestInfo;
        // An empty id is no id: it would address the request to no visitor at all.
        if (!guestInfo.visitorId || guestInfo.visitorId->isEmpty() || !guestInfo.visitorCount || *guestInfo.visitorCount < 1)
            throw StationException(translate(QStringLiteral("SCANNER.ERROR.NO_GUEST_INFO_FOUND")));
        const QString visitorId = *guestInfo.visitorId;
        known.visitorId = visitorId;

        // The explicit-guest branch takes index 0 of this list as the main guest and escort n as
        // index n + 1.
        GuestList guestList = _checkIn.getGuestList(guestInfo);
        known.guestList = guestList;

        ScanResult result;
        result.visitorId = visitorId;
        result.guestInfo = guestInfo;
        result.settings = settings;

        // Both card prefixes are tested before the check-in mode, so cards bypass the details
        // modes, the agreement question and the escort mode.
        if (qrData.startsWith(valueCardPrefix)) {
            log(QStringLiteral("submitScan(): ValueCard logic engaged"));
            // A ticket without an id is sent with an empty id.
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
            // A client card checks out the main guest alone, whatever mode is set.
            result.labelPath = co_await _checkIn.autoCheckOut(guestList, GuestScope::mainGuestOnly, visitorId, agreements, guestInfo.checkinId);
            result.guestList = guestList;
            result.isClientCard = true;
            co_return result;
        }

        // Both details modes return nothing, also when the screen changed and no navigation took
        // place.
        if (settings.checkinMode == CheckinMode::showDetails) {
            if (stillOn(scannedOn, visitorId))
                navigateToGuestDetails(visitorId);
            co_return std::nullopt;
        }
        if (settings.checkinMode == CheckinMode::showDetailsInWeb) {
            if (stillOn(scannedOn, visitorId))
                navigateToGuestDetailsInWeb(visitorId);
            co_return std::nullopt;
        }

        // Agreements are answered before anybody is checked in; the screen submits again with
        // the answers.
        if (!agreements && guestInfo.agreements && !guestInfo.agreements->isEmpty()) {
            // Carries only the id, the info and the flag. A later call with agreements given
            // passes this step.
            ScanResult ask;
            ask.visitorId = visitorId;
            ask.guestInfo = guestInfo;
            ask.needsAgreements = true;
            co_return ask;
        }

        // A single guest's code acts on that guest directly.
        if (!explicitGuest && *guestInfo.visitorCount == 1)
            explicitGuest = ExplicitGuest{false, std::nullopt};

        // The automatic mode overrides the direction. directionOf maps it to check-in, which the
        // automatic calls never use.
        const bool automatic = settings.checkinMode == CheckinMode::autoCheckOut;
        const CheckDirection direction = directionOf(settings.checkinMode);
        const std::optional<QString> checkinId = guestInfo.checkinId;

        switch (settings.escortCheckinMode) {
        case EscortCheckinMode::manualSelection:
        case EscortCheckinMode::all:
        case EscortCheckinMode::mainGuestOnly: {
            // Manual selection with a party larger than one opens the details screen for choosing.
            // A party of one falls through and acts on the main guest alone.
            if (settings.escortCheckinMode == EscortCheckinMode::manualSelection && *guestInfo.visitorCount > 1) {
                if (stillOn(scannedOn, visitorId))
                    navigateToGuestDetails(visitorId);
                co_return std::nullopt;
            }
            const GuestScope scope = settings.escortCheckinMode == EscortCheckinMode::all ? GuestScope::wholeParty : GuestScope::mainGuestOnly;
            const CheckInOptions options{.direction = direction, .scope = scope};
            if (automatic)
                result.labelPath = co_await _checkIn.autoCheckOut(guestList, scope, visitorId, agreements, checkinId);
            else
                result.labelPath = co_await _checkIn.checkInGuests(guestList, options, visitorId, agreements, checkinId);
            break;
        }
        case EscortCheckinMode::explicitGuest: {
            if (!explicitGuest) {
                if (stillOn(scannedOn, visitorId))
                    navigateToGuestDetails(visitorId);
                co_return std::nullopt;
            }
            // The main guest is position 0. An escort's number n maps to n + 1 and must lie below
            // the escort count. A list of 3 has 2 escorts: 0 and 1 pick positions 1 and 2, and 2
            // throws.
            qsizetype position = 0;
            if (explicitGuest->isEscort) {
                const qint64 escorts = guestList.size() - 1;
                if (!explicitGuest->escortNr || *explicitGuest->escortNr < 0 || *explicitGuest->escortNr >= escorts)
                    throw StationException(translate(QStringLiteral("SCANNER.ERROR.NO_EXPLICIT_GUEST_IN_URL")));
                position = qsizetype(*explicitGuest->escortNr + 1);
            }
            // The marked list also goes into the partial result, so a failure still shows whom it
            // concerned.
            guestList[position].selected = true;
            known.guestList = guestList;

            // In mode both the chosen person's state decides: someone checked in goes out, anyone
            // else goes in.
            if (automatic)
                result.labelPath = co_await _checkIn.autoCheckOutSelectedGuests(guestList, visitorId, agreements, checkinId);
            else if (direction == CheckDirection::checkOut || (direction == CheckDirection::both && guestList[position].checkedIn))
                result.labelPath = co_await _checkIn.checkOutSelectedGuests(guestList, visitorId, agreements, checkinId);
            else
                result.labelPath = co_await _checkIn.checkInSelectedGuests(guestList, visitorId, agreements, checkinId);
            break;
        }
        }

        result.guestList = guestList;
        co_return result;
    } catch (const std::exception &e) {
        // The log gets the full text, the screen only the message without its type prefix.
        const QString text = exceptionText(e);
        logError(QStringLiteral("submitScan(): Error: Kein gültiges Ticket gefunden: ") + text);
        known.error = shownText(e);
    }
    // Guarantees a non-empty error on this path even for an exception with an empty message.
    if (known.error.isEmpty())
        known.error = QStringLiteral("Exception");
    co_return known;
}
