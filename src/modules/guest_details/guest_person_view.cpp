/*
 * Turns one guest list element into the strings, colours and lists the person card and details
 * sheet show, and builds the bottom row's check-in and check-out buttons. Record text passes
 * through screenLine or screenText before display, and missing values get fixed German fallbacks
 * or translated keys. Without a translate function in the context, the keys are shown as they are.
 * The ForView methods wrap the stored lists as QVariantList for QML.
 */
#include "guest_person_view.h"

#include "base/bounded_text.h"
#include "modules/layout/variant_list.h"

#include <QDateTime>

namespace {
QString orText(const QString &value, const QString &fallback)
{
    return value.isEmpty() ? fallback : value;
}

QString agentSuffix(const std::optional<CheckInOutAgent> &agent)
{
    // An entry that names nobody says only when.
    if (!agent || !agent->fullName || agent->fullName->isEmpty())
        return QString();
    return QStringLiteral(" - ") + screenText(*agent->fullName);
}
} // namespace

QString GuestPersonView::displayName(const GuestListElement &person, int index)
{
    if (!person.name.isEmpty())
        return person.name;
    if (!person.isEscort)
        return unnamedGuest;
    // Without the server's number the party position gives the same count from 1.
    return unnamedEscort + QString::number(person.escortNumber.value_or(index));
}

QString GuestPersonView::historyTime(std::optional<qint64> millisecondsSinceEpoch, const Context &context)
{
    if (!millisecondsSinceEpoch)
        return context.translate ? context.translate(QStringLiteral("EVENT.NO_DATE")) : QStringLiteral("EVENT.NO_DATE");
    // toLocalTime makes the shown time depend on the device's time zone.
    return QDateTime::fromMSecsSinceEpoch(*millisecondsSinceEpoch).toLocalTime().toString(historyTimeFormat);
}

GuestPersonView GuestPersonView::build(const GuestListElement &person, int index, const Context &context)
{
    const auto translate = [&](const QString &key) { return context.translate ? context.translate(key) : key; };
    const QColor ticketDefault = context.palette.accentColor;
    GuestPersonView view;
    view.index = index;
    view.name = screenLine(displayName(person, index));
    view.selected = person.selected;
    view.presenceCount = person.presenceCount;

    const QString company = screenLine(person.company);
    const QString position = screenLine(person.position);
    // "A, B" when both are set, just "A" or "B" when one is, empty when neither.
    if (!company.isEmpty() && !position.isEmpty())
        view.companyLine = company + QStringLiteral(", ") + position;
    else
        view.companyLine = company + position;
    view.tags = ScanResultView::tagsOf(person.tickets, ticketDefault);
    // True only when the tickets outnumber shortenedTicketRow, matching the shortened tags row.
    view.moreTickets = person.tickets.size() > ScanResultView::shortenedTicketRow;

    // Unlike companyLine, the sheet fills in the missing half: only company "A" gives "A, Keine
    // Position".
    if (!company.isEmpty() || !position.isEmpty())
        view.sheetCompanyLine = orText(company, QStringLiteral("Keine Firma")) + QStringLiteral(", ")
                                + orText(position, QStringLiteral("Keine Position"));
    if (!person.isEscort)
        view.email = screenText(person.email);
    // E.g. age "30" with no birthday gives "30 Jahre, Kein Geburtsdatum // " followed by the
    // language or "Keine Sprache".
    view.facts = (person.age.isEmpty() ? QStringLiteral("Kein Alter") : person.age + QStringLiteral(" Jahre")) + QStringLiteral(", ")
                 + orText(person.birthday, QStringLiteral("Kein Geburtsdatum")) + QStringLiteral(" // ")
                 + orText(screenText(person.language), QStringLiteral("Keine Sprache"));
    if (person.seat) {
        view.seatShown = true;
        // A seat without a total still shows its section, with the translated NO_SEAT text.
        view.seatTotal = person.seat->total ? screenText(*person.seat->total) : translate(QStringLiteral("NO_SEAT"));
        view.seatInfo = screenText(person.seat->infoText.value_or(QString()));
    }
    for (const Ticket &ticket : person.tickets)
        view.allTags.append(ScanResultView::tagOf(ticket, ticketDefault));
    view.secondDivider = view.seatShown || !person.tickets.isEmpty();
    // Missing presence dates give an empty history; each entry gives one line pair, with a
    // checkout line only when a checkout time exists.
    for (const CheckInOutEvent &entry : person.presentDates.value_or(QList<CheckInOutEvent>())) {
        HistoryEntryView line;
        line.checkinText = historyTime(entry.checkin, context) + agentSuffix(entry.checkinUser);
        line.hasCheckout = entry.checkout.has_value();
        if (line.hasCheckout)
            line.checkoutText = historyTime(entry.checkout, context) + agentSuffix(entry.checkoutUser);
        view.history.append(line);
    }
    return view;
}

QVariantList GuestPersonView::tagsForView() const
{
    return variantListOf(tags);
}

QVariantList GuestPersonView::allTagsForView() const
{
    return variantListOf(allTags);
}

QVariantList GuestPersonView::historyForView() const
{
    return variantListOf(history);
}

CheckinButtonRowView CheckinButtonRowView::build(bool canCheckInSelection, bool canCheckOutSelection,
                                                 const GuestPersonView::Context &context)
{
    const auto translate = [&](const QString &key) { return context.translate ? context.translate(key) : key; };
    const StyleConfig &palette = context.palette;
    CheckinButtonRowView row;
    row.selection = canCheckInSelection || canCheckOutSelection;
    // With nothing selectable, both buttons act on everybody: filled, never outlined, normal-sized
    // labels.
    if (!row.selection) {
        row.checkOut = {translate(QStringLiteral("GUEST_DETAILS.CHECK_OUT_ALL")), context.extras.checkOutAllFill, palette.background, false, false};
        row.checkIn = {translate(QStringLiteral("GUEST_DETAILS.CHECK_IN_ALL")), palette.accentColor, palette.background, false, false};
        return row;
    }
    // In selection mode both buttons share one fill and small labels; a button that can move
    // nobody gets the light text colour and loses its outline.
    row.checkOut = {translate(QStringLiteral("GUEST_DETAILS.CHECK_OUT_SELECTION")), palette.backgroundCheckInButton,
                    canCheckOutSelection ? palette.warningColor : palette.textLight, canCheckOutSelection, true};
    row.checkIn = {translate(QStringLiteral("GUEST_DETAILS.CHECK_IN_SELECTION")), palette.backgroundCheckInButton,
                   canCheckInSelection ? palette.accentColor : palette.textLight, canCheckInSelection, true};
    return row;
}
