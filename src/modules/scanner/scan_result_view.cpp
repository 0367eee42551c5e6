/*
 * Turns an optional scan result and the screen's context into the flat record that a result card
 * displays: guest name, subtitle, notes, badge, seat, ticket tags and divider colours. build() is
 * the entry point; the helpers around it each derive one part. build() reads the check-in mode
 * from the context rather than working it out itself. Texts from the result pass through
 * screenLine or screenText before they are shown.
 */
#include "scan_result_view.h"

#include "base/bounded_text.h"
#include "modules/layout/variant_list.h"

#include <algorithm>

namespace {
// An absent value and an empty string both count as no text.
bool hasText(const std::optional<QString> &value)
{
    return value && !value->isEmpty();
}

QString numberOrNull(const std::optional<qint64> &value)
{
    return value ? QString::number(*value) : QStringLiteral("null");
}

// For company "A" and position "B" this gives "A, B"; a position without a company gives an empty
// subtitle.
QString subtitleOf(const GuestInfo &guest)
{
    // A position alone says nothing at the door without the company it belongs to.
    if (!hasText(guest.company))
        return QString();
    if (hasText(guest.position))
        return *guest.company + QStringLiteral(", ") + *guest.position;
    return *guest.company;
}

// Names of the selected party members come first, joined by commas. If the list is missing or
// nobody in it is selected, the guest's display name is used; without guest info the name is
// empty.
QString guestNameOf(const ScanResult &result)
{
    if (result.guestList) {
        QStringList selected;
        for (const GuestListElement &person : *result.guestList)
            if (person.selected)
                selected.append(screenLine(person.name));
        if (!selected.isEmpty())
            return selected.join(QStringLiteral(", "));
    }
    return result.guestInfo ? result.guestInfo->displayName() : QString();
}
} // namespace

std::optional<CheckinMode> ScanResultView::successModeOf(const ScanResult &result)
{
    // No settings means no mode, so build gets no badge from it.
    if (!result.settings)
        return std::nullopt;
    // A client card always counts as a check-in, whatever the configured mode.
    if (result.isClientCard)
        return CheckinMode::checkIn;
    const CheckinMode mode = result.settings->checkinMode;
    // Only the toggling mode with a party list needs the party's state to tell in from out; every
    // other case returns the configured mode unchanged.
    if (mode != CheckinMode::checkInAndOut || !result.guestList)
        return mode;
    const QList<GuestListElement> &party = *result.guestList;
    switch (result.settings->escortCheckinMode) {
    // The first selected person decides: if already checked in, this scan checks out. Nobody
    // selected counts as a check-in.
    case EscortCheckinMode::explicitGuest:
        for (const GuestListElement &person : party)
            if (person.selected)
                return person.checkedIn ? CheckinMode::checkOut : CheckinMode::checkIn;
        return CheckinMode::checkIn;
    case EscortCheckinMode::all: {
        // For a party of 3: all 3 in gives checkOut, none in gives checkIn, and 1 in leaves the
        // mixed mode as configured.
        const auto in = std::count_if(party.begin(), party.end(), [](const GuestListElement &p) { return p.checkedIn; });
        if (in == party.size())
            return CheckinMode::checkOut;
        if (in == 0)
            return CheckinMode::checkIn;
        return mode;
    }
    case EscortCheckinMode::mainGuestOnly:
        // The first element is taken as the main guest; an empty party checks in.
        return !party.isEmpty() && party.first().checkedIn ? CheckinMode::checkOut : CheckinMode::checkIn;
    case EscortCheckinMode::manualSelection:
        return mode;
    }
    return mode;
}

QString ScanResultView::badgeTextOf(Badge badge)
{
    switch (badge) {
    case Badge::CheckedIn:
        return QStringLiteral("EINGECHECKT");
    case Badge::CheckedOut:
        return QStringLiteral("AUSGECHECKT");
    case Badge::TicketUsed:
        return QStringLiteral("Ticket entwertet").toUpper();
    case Badge::None:
        break;
    }
    // Badge::None yields empty text, so the badge has no label.
    return QString();
}

QString ScanResultView::usageLineOf(const std::optional<TicketCheckinResponse> &response)
{
    // A missing response or field prints "null"; for example, count 2 with no maximum reads "2 von
    // null Entwertungen".
    const std::optional<qint64> count = response ? response->checkinCount : std::nullopt;
    const std::optional<qint64> max = response ? response->maxCheckins : std::nullopt;
    return numberOrNull(count) + QStringLiteral(" von ") + numberOrNull(max) + QStringLiteral(" Entwertungen");
}

QList<TicketTagView> ScanResultView::tagsOf(const QList<Ticket> &tickets, const QColor &defaultColor)
{
    // Once the list reaches fullTicketRow, only the first shortenedTicketRow tickets get a tag and
    // build sets moreTickets; shorter lists are shown whole.
    const QList<Ticket> shown = tickets.size() >= fullTicketRow ? tickets.mid(0, shortenedTicketRow) : tickets;
    QList<TicketTagView> tags;
    for (const Ticket &ticket : shown)
        tags.append(tagOf(ticket, defaultColor));
    return tags;
}

TicketTagView ScanResultView::tagOf(const Ticket &ticket, const QColor &defaultColor)
{
    TicketTagView tag;
    // A blank name falls back to untitledTicket. A missing or invalid colour falls back to the
    // given default, which build sets to the success colour.
    tag.label = hasText(ticket.displayName) ? screenLine(*ticket.displayName) : untitledTicket;
    tag.color = ticket.color && ticket.color->isValid() ? *ticket.color : defaultColor;
    return tag;
}

ScanResultView ScanResultView::build(const std::optional<ScanResult> &result, const Context &context)
{
    // Without a translator, the key itself is shown.
    const auto translate = [&](const QString &key) { return context.translate ? context.translate(key) : key; };
    ScanResultView view;
    view.fillColor = context.fillColor;
    view.badgeColor = context.palette.successColor;
    // The dividers start in the fill colour, so they blend into the background until the checks
    // below give them the line colour.
    view.seatDividerColor = view.ticketDividerColor = context.fillColor;
    // Without a result, present stays false and only the fallback texts are filled in.
    if (!result) {
        view.guestName = translate(QStringLiteral("SCANNER.NO_GUEST_FOUND"));
        view.failureMessage = translate(QStringLiteral("LOGIN.UNKNOWN_EXCEPTION"));
        view.seatLine = translate(QStringLiteral("NO_SEAT"));
        view.usageLine = usageLineOf(std::nullopt);
        return view;
    }

    view.present = true;
    view.ticketScan = result->isTicketScan;
    view.guestName = screenLine(guestNameOf(*result));
    view.failureMessage = screenText(result->error);
    view.guestKnown = result->guestInfo.has_value();
    view.printOffered = !result->labelPath.isEmpty();
    // A ticket scan's badge takes precedence over the check-in mode; with neither, the badge keeps
    // its default.
    if (result->isTicketScan)
        view.badge = Badge::TicketUsed;
    else if (context.successMode)
        view.badge = *context.successMode == CheckinMode::checkOut ? Badge::CheckedOut : Badge::CheckedIn;
    view.badgeText = badgeTextOf(view.badge);
    view.usageLine = usageLineOf(result->ticketResponse);

    std::optional<Seat> seat;
    QList<Ticket> tickets;
    // Only a known guest supplies the seat (taken from the guest's ticket chair), the notes and
    // the tickets.
    if (result->guestInfo) {
        const GuestInfo &guest = *result->guestInfo;
        view.vip = guest.vip.value_or(false);
        view.subtitle = screenLine(subtitleOf(guest));
        view.internalNote = screenLine(guest.internalNote.value_or(QString()));
        view.eventNote = screenLine(guest.eventInternalNote.value_or(QString()));
        if (guest.ticket)
            seat = guest.ticket->chair;
        tickets = guest.allTickets();
    }
    const std::optional<QString> total = seat ? seat->total : std::nullopt;
    const std::optional<QString> infoText = seat ? seat->infoText : std::nullopt;
    // A present but empty total or info text still shows the seat section. The ticket divider
    // below requires non-empty text, though.
    view.seatShown = total.has_value() || infoText.has_value();
    view.seatTotal = screenLine(total.value_or(QString()));
    view.seatTotalShown = total.has_value();
    view.seatInfoText = screenLine(infoText.value_or(QString()));
    view.seatInfoShown = infoText.has_value();
    view.seatLine = total ? view.seatTotal : translate(QStringLiteral("NO_SEAT"));
    view.tags = tagsOf(tickets, context.palette.successColor);
    view.moreTickets = tickets.size() >= fullTicketRow;

    const QColor line = context.palette.textScanner;
    // The seat divider gets the line colour only when some text sits above the seat.
    const bool textAboveSeat = !view.subtitle.isEmpty() || !view.internalNote.isEmpty() || !view.eventNote.isEmpty();
    view.seatDividerColor = textAboveSeat ? line : context.fillColor;
    const bool ticketsOrSeat = !tickets.isEmpty() || hasText(total) || hasText(infoText);
    view.ticketDividerColor = ticketsOrSeat ? line : context.fillColor;
    return view;
}

QVariantList ScanResultView::tagsForView() const
{
    // The tags as a variant list for the view.
    return variantListOf(tags);
}
