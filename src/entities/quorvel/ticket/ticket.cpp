#include "ticket.h"

#include "entities/quorvel/json_fields.h"

Seat Seat::fromJson(const Json &json)
{
    const JsonFields f(json, "Seat");
    Seat seat;
    seat.infoText = f.text("infoText");
    f.text("row");
    f.text("identifier");
    f.text("area");
    f.text("pk");
    seat.total = f.text("total");
    return seat;
}

Ticket Ticket::fromJson(const Json &json)
{
    const JsonFields f(json, "Ticket");
    Ticket ticket;
    ticket.id = f.text("id");
    f.text("date");
    ticket.displayName = f.text("displayName");
    f.integer("amount");
    f.decimal("netPrice");
    f.decimal("taxPrice");
    f.decimal("grossPrice");
    f.text("currency");
    f.text("tax");
    f.text("type");
    ticket.color = getColorFromColorCode(f.text("color"));
    ticket.chair = f.record<Seat>("chair");
    return ticket;
}

std::optional<QColor> Ticket::getColorFromColorCode(const std::optional<QString> &code)
{
    if (!code || code->isEmpty())
        return std::nullopt;
    if (code->size() < 7)
        throw FormatException(QStringLiteral("Colour code too short: \"%1\"").arg(*code));
    const QString digits = code->mid(1, 6);
    for (QChar c : digits)
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F')))
            throw FormatException(QStringLiteral("Colour code is not hexadecimal: \"%1\"").arg(*code));
    return QColor::fromRgb(static_cast<QRgb>(0xFF000000u | digits.toUInt(nullptr, 16)));
}

TicketCheckinResponse TicketCheckinResponse::fromJson(const Json &json)
{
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
