/*
 * Decides what the kiosk success card shows for an optional ScanResult. decideCheckin chooses
 * between check-in and check-out and gives a rule number for logging. Its answer comes back
 * through Context.checkIn, so decideCheckin runs before build, which then picks the message and
 * fills the seat texts.
 */
#include "kiosk_card_view.h"

#include "base/bounded_text.h"

#include <algorithm>

KioskCardView::CheckinDecision KioskCardView::decideCheckin(const std::optional<ScanResult> &result, bool successShown)
{
    // Rule 1: with no card, no result or no settings, there is no check-in.
    if (!successShown || !result || !result->settings)
        return {false, 1};
    if (result->isClientCard)
        return {true, 2};
    const ScannerSettings &settings = *result->settings;
    // A missing guest list counts as an empty party.
    const QList<GuestListElement> party = result->guestList.value_or(QList<GuestListElement>());
    if (settings.checkinMode == CheckinMode::checkInAndOut) {
        switch (settings.escortCheckinMode) {
        case EscortCheckinMode::explicitGuest: {
            const auto selected = std::find_if(party.begin(), party.end(), [](const GuestListElement &p) { return p.selected; });
            // Only the first selected entry counts; a party with none selected gives false.
            return {selected != party.end() && !selected->checkedIn, 3};
        }
        case EscortCheckinMode::all: {
            // all_of is true for an empty party, so an empty party gives false here.
            const bool everyoneIn = std::all_of(party.begin(), party.end(), [](const GuestListElement &p) { return p.checkedIn; });
            return {!everyoneIn, 4};
        }
        case EscortCheckinMode::mainGuestOnly:
            return {!party.isEmpty() && !party.first().checkedIn, 5};
        case EscortCheckinMode::manualSelection:
            // In check-in-and-out mode this reaches rule 6, which returns false because the mode
            // is not checkIn.
            break;
        }
    }
    return {settings.checkinMode == CheckinMode::checkIn, 6};
}

QString KioskCardView::messageKeyOf(Message message)
{
    switch (message) {
    case Message::CheckIn:
        return QStringLiteral("KIOSK_SCANNER.CHECK_IN_MESSAGE");
    case Message::CheckInWithLabel:
        return QStringLiteral("KIOSK_SCANNER.CHECK_IN_WITH_LABEL");
    case Message::CheckOut:
        return QStringLiteral("KIOSK_SCANNER.CHECK_OUT_MESSAGE");
    case Message::None:
        break;
    }
    return QString();
}

KioskCardView KioskCardView::build(const std::optional<ScanResult> &result, const Context &context)
{
    // Without a translate function the key itself is shown.
    const auto translate = [&](const QString &key) { return context.translate ? context.translate(key) : key; };
    KioskCardView view;
    if (!result)
        return view;
    if (context.successShown) {
        const bool checkIn = context.checkIn;
        const bool withLabel = result->settings && result->settings->checkinPrintMode == CheckinPrintMode::autoPrintLabel;
        // For example, checkIn true with autoPrintLabel gives CheckInWithLabel, while checkIn
        // false gives CheckOut whatever the print mode is.
        view.messageKind = !checkIn ? Message::CheckOut : withLabel ? Message::CheckInWithLabel : Message::CheckIn;
        view.message = translate(messageKeyOf(view.messageKind));
    }
    if (result->guestInfo && result->guestInfo->ticket && result->guestInfo->ticket->chair) {
        const Seat &seat = *result->guestInfo->ticket->chair;
        view.seatShown = true;
        view.seatTotal = seat.total ? screenText(*seat.total) : translate(QStringLiteral("NO_SEAT"));
        view.seatInfoText = screenText(seat.infoText.value_or(QString()));
    }
    return view;
}
