/*
 * Turns the loosely typed values QML passes in (script values, lists, maps, nulls) into plain
 * texts, flags, colours and tag lists for the two success panels. Every input first goes through
 * plain() to unwrap a QJSValue, then through isAbsent(), so a missing key, a null and an invalid
 * variant are treated alike, and asMap and asList give an empty container for them. successView
 * and ticketSuccessView share ticketTags and hasMoreTickets, so both panels cut the ticket row at
 * the same length. Only ticketSuccessView reaches the localization service, through the locator,
 * on each call.
 */
#include "scanner_overlay_rules.h"

#include "di/locator.h"
#include "services/quorvel/localization_service.h"

#include <QJSValue>
#include <QVariantList>
#include <QVariantMap>
#include <optional>

namespace {
// Values handed over from QML may still be wrapped as script values.
QVariant plain(const QVariant &value)
{
    // A JavaScript object or array passed from QML arrives as a QJSValue, and toVariant turns it
    // into a QVariantMap or QVariantList, so the toMap and toList calls below see real containers.
    if (value.metaType() == QMetaType::fromType<QJSValue>())
        return value.value<QJSValue>().toVariant();
    return value;
}

bool isAbsent(const QVariant &value)
{
    // An unset variant and a null one, such as JavaScript null after unwrapping, count the same,
    // which is what makes a missing key and a null key equal everywhere below.
    return !value.isValid() || value.isNull();
}

QVariantMap asMap(const QVariant &value)
{
    const QVariant v = plain(value);
    return isAbsent(v) ? QVariantMap() : v.toMap();
}

QVariantList asList(const QVariant &value)
{
    const QVariant v = plain(value);
    // An absent tickets value becomes an empty list, so it gives no tags and no more icon.
    return isAbsent(v) ? QVariantList() : v.toList();
}

// Keeps an absent value apart from an empty text: successView shows a seat line for a present but
// empty total, while hasText rejects it.
std::optional<QString> text(const QVariantMap &map, const QString &key)
{
    const QVariant value = plain(map.value(key));
    if (isAbsent(value))
        return std::nullopt;
    return value.toString();
}

bool hasText(const std::optional<QString> &value)
{
    return value && !value->isEmpty();
}

QColor ticketColor(const QVariant &given)
{
    const QVariant value = plain(given);
    // A QColor is used as given, and anything else is parsed from its text, such as "#ff0000" or a
    // colour name. A failed parse or an absent value leaves the colour invalid, which falls back
    // to successGreen.
    QColor colour;
    if (value.metaType() == QMetaType::fromType<QColor>())
        colour = value.value<QColor>();
    else if (!isAbsent(value))
        colour = QColor(value.toString());
    return colour.isValid() ? colour : ScannerOverlayRules::successGreen();
}

QString number(const QVariantMap &map, const QString &key)
{
    const QVariant value = plain(map.value(key));
    if (isAbsent(value))
        return QStringLiteral("null");
    // An absent count is written as "null", so a missing maxCheckins gives "2 von null
    // Entwertungen". Text that is not a number converts to 0 through toLongLong.
    return QString::number(value.toLongLong());
}

// Three or more tickets are too many for the row, which then shows two tags and the more icon: 2
// tickets give 2 tags, while 3 or 5 tickets give 2 tags plus the icon.
constexpr qsizetype fullRow = 3;
constexpr qsizetype shortenedRow = 2;
} // namespace

QString ScannerOverlayRules::actionLabel(const QString &actionName)
{
    return actionName == QLatin1String("Ausgecheckt") ? QStringLiteral("AUSGECHECKT") : QStringLiteral("EINGECHECKT");
}

QVariantList ScannerOverlayRules::ticketTags(const QVariant &tickets)
{
    QVariantList all = asList(tickets);
    if (all.size() >= fullRow)
        all = all.mid(0, shortenedRow);
    QVariantList tags;
    for (const QVariant &entry : all) {
        // An entry that is not a map becomes an empty map and still yields a tag, labelled
        // untitledTicket and coloured successGreen.
        const QVariantMap ticket = asMap(entry);
        // An empty name is no name either: an empty tag would tell the door nothing.
        const std::optional<QString> name = text(ticket, QStringLiteral("displayName"));
        tags.append(QVariantMap{{QStringLiteral("label"), hasText(name) ? *name : untitledTicket()},
                                {QStringLiteral("color"), ticketColor(ticket.value(QStringLiteral("color")))}});
    }
    return tags;
}

bool ScannerOverlayRules::hasMoreTickets(const QVariant &tickets)
{
    // Uses the same threshold as ticketTags, so the icon appears exactly when the tags were cut.
    return asList(tickets).size() >= fullRow;
}

QString ScannerOverlayRules::usageLine(const QVariant &ticketResponse)
{
    const QVariantMap response = asMap(ticketResponse);
    return number(response, QStringLiteral("checkinCount")) + QStringLiteral(" von ")
        + number(response, QStringLiteral("maxCheckins")) + QStringLiteral(" Entwertungen");
}

QVariantMap ScannerOverlayRules::successView(const QString &actionName, const QString &subtitle,
                                             const QString &internalNote, const QString &eventNote,
                                             const QVariant &seat, const QVariant &tickets,
                                             const QColor &fillColor, const QColor &lineColor)
{
    const QVariantMap seatMap = asMap(seat);
    const std::optional<QString> total = text(seatMap, QStringLiteral("total"));
    const std::optional<QString> infoText = text(seatMap, QStringLiteral("infoText"));
    // The seat divider takes lineColor only when some note is shown above it. Otherwise it is
    // painted in fillColor and blends into the panel.
    const bool anyTextAbove = !subtitle.isEmpty() || !internalNote.isEmpty() || !eventNote.isEmpty();
    // The ticket divider counts a seat part only when it has text, while seatDividerShown below
    // counts any present seat key, even an empty one.
    const bool ticketsOrSeat = !asList(tickets).isEmpty() || hasText(total) || hasText(infoText);

    return QVariantMap{
        {QStringLiteral("badge"), actionLabel(actionName)},
        {QStringLiteral("subtitleShown"), !subtitle.isEmpty()},
        {QStringLiteral("internalNoteShown"), !internalNote.isEmpty()},
        {QStringLiteral("eventNoteShown"), !eventNote.isEmpty()},
        {QStringLiteral("seatDividerShown"), total.has_value() || infoText.has_value()},
        {QStringLiteral("seatDividerColor"), anyTextAbove ? lineColor : fillColor},
        {QStringLiteral("seatTotal"), total.value_or(QString())},
        {QStringLiteral("seatTotalShown"), total.has_value()},
        {QStringLiteral("seatInfoText"), infoText.value_or(QString())},
        {QStringLiteral("seatInfoShown"), infoText.has_value()},
        {QStringLiteral("tags"), ticketTags(tickets)},
        {QStringLiteral("moreTickets"), hasMoreTickets(tickets)},
        {QStringLiteral("ticketDividerColor"), ticketsOrSeat ? lineColor : fillColor},
    };
}

QVariantMap ScannerOverlayRules::ticketSuccessView(const QString &subtitle, const QString &internalNote,
                                                   const QString &eventNote, const QVariant &seat,
                                                   const QVariant &tickets, const QVariant &ticketResponse, int)
{
    const QVariantMap seatMap = asMap(seat);
    const std::optional<QString> total = text(seatMap, QStringLiteral("total"));
    // A present total is used as it is, even an empty one. Only an absent or null total switches
    // to the NO_SEAT text, which is translated anew on each call, so a call forced by a revision
    // change picks up the new language.
    const QString seatLine = total ? *total : getIt<LocalizationService>().translate(QStringLiteral("NO_SEAT"));

    return QVariantMap{
        {QStringLiteral("badge"), ticketBadge()},
        {QStringLiteral("subtitleShown"), !subtitle.isEmpty()},
        {QStringLiteral("internalNoteShown"), !internalNote.isEmpty()},
        {QStringLiteral("eventNoteShown"), !eventNote.isEmpty()},
        {QStringLiteral("usageLine"), usageLine(ticketResponse)},
        {QStringLiteral("seatLine"), seatLine},
        {QStringLiteral("seatInfoText"), text(seatMap, QStringLiteral("infoText")).value_or(QString())},
        {QStringLiteral("tags"), ticketTags(tickets)},
        {QStringLiteral("moreTickets"), hasMoreTickets(tickets)},
    };
}
