#include "guest_info.h"

#include "entities/quorvel/json_fields.h"

#include <QDebug>

EscortInfo EscortInfo::fromJson(const Json &json)
{
    const JsonFields f(json, "EscortInfo");
    EscortInfo escort;
    escort.ticket = f.record<Ticket>("ticket");
    if (const Json *tickets = f.value("additionalTickets")) {
        if (!tickets->is_array())
            throw f.typeError("additionalTickets", "list", *tickets);
        QList<Ticket> list;
        for (const Json &element : *tickets) {
            if (element.is_string()) {
                qInfo().noquote() << "fromJson(): is String!";
                continue;
            }
            list.append(Ticket::fromJson(element));
        }
        escort.additionalTickets = list;
    }
    f.checkArray("selectedTimeslotIds");
    escort.number = f.integer("number");
    escort.firstName = f.text("firstName");
    escort.lastName = f.text("lastName");
    f.text("phoneNumber");
    f.text("company");
    f.text("salutation");
    f.text("title");
    f.text("email");
    escort.birthday = f.any("birthday");
    f.integer("checkinDate");
    escort.checkedIn = f.flag("checkedIn");
    f.integer("checkoutDate");
    escort.checkedOut = f.flag("checkedOut");
    escort.presentDates = f.list<CheckInOutEvent>("presentDates");
    return escort;
}

GuestInfo GuestInfo::fromJson(const Json &json)
{
    const JsonFields f(json, "GuestInfo");
    GuestInfo guest;
    guest.checkinId = f.text("checkinId");
    guest.visitorId = f.text("visitorId");
    guest.firstName = f.text("firstName");
    guest.lastName = f.text("lastName");
    guest.position = f.text("position");
    guest.company = f.text("company");
    f.text("info");
    guest.age = f.integer("age");
    f.text("salutation");
    f.text("pronouns");
    f.text("title");
    guest.email = f.text("email");
    guest.birthday = f.integer("birthday");
    guest.vip = f.flag("vip");
    guest.calucatedLanguage = f.any("calucatedLanguage");
    f.text("status");
    guest.internalNote = f.text("internalNote");
    guest.eventInternalNote = f.text("eventInternalNote");
    guest.visitorCount = f.integer("visitorCount");
    guest.checkinCount = f.integer("checkinCount");
    guest.checkoutCount = f.integer("checkoutCount");
    f.flag("canPrintLabels");
    f.flag("printLabelAfterCheckin");
    guest.mainGuestCheckedIn = f.flag("mainGuestCheckedIn");
    f.integer("mainGuestCheckinDate");
    guest.mainGuestCheckedOut = f.flag("mainGuestCheckedOut");
    f.integer("mainGuestCheckoutDate");
    guest.mainGuestPresentDates = f.list<CheckInOutEvent>("mainGuestPresentDates");
    f.flag("canCustomizeDate");
    f.flag("disableCheckin");
    guest.escortPersons = f.list<EscortInfo>("escortPersons");
    guest.ticket = f.record<Ticket>("ticket");
    guest.additionalTickets = f.list<Ticket>("additionalTickets");
    f.text("checkInType");
    guest.agreements = f.list<Agreement>("agreements");
    return guest;
}

namespace {
QString show(const std::optional<QString> &value)
{
    return value.value_or(QStringLiteral("null"));
}
QString show(const std::optional<qint64> &value)
{
    return value ? QString::number(*value) : QStringLiteral("null");
}
} // namespace

QString GuestInfo::toFormattedString() const
{
    return QStringLiteral("GuestInfo(visitorId: ") + show(visitorId) + QStringLiteral(")\nfirstName: ") + show(firstName)
        + QStringLiteral("\nemail: ") + show(email) + QStringLiteral("\nnote: ") + show(internalNote)
        + QStringLiteral("\nvisitorCount: ") + show(visitorCount) + QStringLiteral("\ncheckInCount: ") + show(checkinCount)
        + QStringLiteral("\ncheckOutCount: ") + show(checkoutCount) + QStringLiteral("\nEscortLen: ")
        + (escortPersons ? QString::number(escortPersons->size()) : QStringLiteral("null"));
}

namespace {
QString joinNames(const std::optional<QString> &first, const std::optional<QString> &last)
{
    return (first.value_or(QString()) + QLatin1Char(' ') + last.value_or(QString())).trimmed();
}

QList<Ticket> joinTickets(const std::optional<Ticket> &ticket, const std::optional<QList<Ticket>> &additional)
{
    QList<Ticket> tickets;
    if (ticket)
        tickets.append(*ticket);
    if (additional)
        tickets.append(*additional);
    return tickets;
}
} // namespace

QString EscortInfo::fullName() const
{
    return joinNames(firstName, lastName);
}

QList<Ticket> EscortInfo::allTickets() const
{
    return joinTickets(ticket, additionalTickets);
}

QString GuestInfo::displayName() const
{
    const QString name = joinNames(firstName, lastName);
    return name.isEmpty() ? email.value_or(QString()) : name;
}

QList<Ticket> GuestInfo::allTickets() const
{
    return joinTickets(ticket, additionalTickets);
}
