/*
 * Reads tickets and their seats from a streaming JSON reader, matching each key against a fixed
 * key table and keeping only the fields the station uses. Every other listed key is still read as
 * its expected kind of value and then dropped. The fromJson variants hand a JSON tree to
 * readFromTree, so a ticket in a tree is read by the same read method. Colour texts are turned
 * into colours by getColorFromColorCode, and the check-in answer is read from a tree field by
 * field with JsonFields.
 */
#include "ticket.h"

#include "entities/quorvel/json_fields.h"

namespace {
// The enumerators stand for positions in the key arrays below, so each enumeration and its array
// must keep the same order and count.
enum SeatKey { InfoText, Row, Identifier, Area, Pk, Total };
constexpr std::array<std::string_view, 6> seatKeys{"infoText", "row", "identifier", "area", "pk", "total"};
enum TicketKey { Id, Date, DisplayName, Amount, NetPrice, TaxPrice, GrossPrice, Currency, Tax, Type, Color, Chair };
constexpr std::array<std::string_view, 12> ticketKeys{"id",         "date",     "displayName", "amount", "netPrice", "taxPrice",
                                                      "grossPrice", "currency", "tax",         "type",   "color",    "chair"};
} // namespace

Seat Seat::read(JsonReader &reader)
{
    JsonRecordReader f(reader, "Seat");
    Seat seat;
    // The loop ends when next yields no key. Row, identifier, area and pk are only checked as
    // text.
    while (const std::optional<int> key = f.next(seatKeys)) {
        if (*key == InfoText)
            seat.infoText = f.text();
        else if (*key == Total)
            seat.total = f.text();
        else
            f.checkText();
    }
    return seat;
}

Seat Seat::fromJson(const Json &json)
{
    return readFromTree<Seat>(json);
}

Ticket Ticket::read(JsonReader &reader)
{
    JsonRecordReader f(reader, "Ticket");
    Ticket ticket;
    while (const std::optional<int> key = f.next(ticketKeys)) {
        // Date, currency, tax and type take the default branch: they are checked as text and not
        // kept.
        switch (*key) {
        case Id:
            ticket.id = f.text();
            break;
        case DisplayName:
            ticket.displayName = f.text();
            break;
        case Amount:
            f.checkInteger();
            break;
        case NetPrice:
        case TaxPrice:
        case GrossPrice:
            f.checkDecimal();
            break;
        case Color:
            // A malformed colour code throws FormatException out of this read, so the whole ticket
            // fails.
            ticket.color = getColorFromColorCode(f.text());
            break;
        case Chair:
            ticket.chair = f.record<Seat>();
            break;
        default:
            f.checkText();
        }
    }
    return ticket;
}

Ticket Ticket::fromJson(const Json &json)
{
    return readFromTree<Ticket>(json);
}

std::optional<QColor> Ticket::getColorFromColorCode(const std::optional<QString> &code)
{
    if (!code || code->isEmpty())
        return std::nullopt;
    // For example, "#ABC" has size 4 and throws. "#1A2B3C00" passes, and its trailing "00" is
    // ignored.
    if (code->size() < 7)
        throw FormatException(QStringLiteral("Colour code too short: \"%1\"").arg(*code));
    const QString digits = code->mid(1, 6);
    for (QChar c : digits)
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F')))
            throw FormatException(QStringLiteral("Colour code is not hexadecimal: \"%1\"").arg(*code));
    // Setting the top byte makes the colour opaque: digits "1A2B3C" give 0xFF1A2B3C.
    return QColor::fromRgb(static_cast<QRgb>(0xFF000000u | digits.toUInt(nullptr, 16)));
}

TicketCheckinResponse TicketCheckinResponse::fromJson(const Json &json)
{
    // Keys whose values are read without being stored are still fetched in full, so a wrong kind
    // of value there fails the answer just as it would in a kept field.
    const JsonFields f(json, "TicketCheckinResponse");
    TicketCheckinResponse response;
    f.flag("checkedIn");
    f.checkArray("checkins");
    response.checkinCount = f.integer("checkinCount");
    f.integer("checkoutCount");
    response.maxCheckins = f.integer("maxCheckins");
    f.text("status");
    f.text("checkinTarget");
    f.text("checkinUrl");
    f.text("labelContent");
    response.labelAsset = f.text("labelAsset");
    return response;
}
