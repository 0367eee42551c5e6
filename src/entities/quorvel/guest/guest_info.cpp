/*
 * Reads the guest a scan resolved and its escorts, and derives the names and ticket lists the
 * screens use. GuestInfo::fromJson reads a Json tree through JsonFields. Its escorts go through
 * EscortInfo::fromJson, which writes the tree back to text so that EscortInfo::read, the same
 * reader the guest search uses, applies one set of rules. Small helpers join first and last names
 * and the main and additional tickets for both types, and toFormattedString builds a multi-line
 * log text.
 */
#include "guest_info.h"

#include "base/log_text.h"
#include "entities/quorvel/json_fields.h"

#include <QDebug>

namespace {
// Enum values are indexes into escortKeys below, so both must keep the same order.
enum EscortKey {
    EscortTicket,
    AdditionalTickets,
    SelectedTimeslotIds,
    Number,
    FirstName,
    LastName,
    PhoneNumber,
    Company,
    Salutation,
    Title,
    Email,
    Birthday,
    CheckinDate,
    CheckedIn,
    CheckoutDate,
    CheckedOut,
    PresentDates
};
// In the order the server sends them.
constexpr std::array<std::string_view, 17> escortKeys{"ticket", "additionalTickets", "selectedTimeslotIds", "number",     "firstName",
                                                      "lastName", "phoneNumber",     "company",             "salutation", "title",
                                                      "email",  "birthday",          "checkinDate",         "checkedIn",  "checkoutDate",
                                                      "checkedOut", "presentDates"};
} // namespace

EscortInfo EscortInfo::read(JsonReader &reader)
{
    JsonRecordReader f(reader, "EscortInfo");
    EscortInfo escort;
    while (const std::optional<int> key = f.next(escortKeys)) {
        switch (*key) {
        case EscortTicket:
            escort.ticket = f.record<Ticket>();
            break;
        case AdditionalTickets: {
            // A null list leaves additionalTickets absent; isNull has already consumed the null.
            if (f.isNull())
                break;
            // The list is walked by hand rather than through f.list so that text elements can be
            // skipped instead of failing the escort.
            f.expect(JsonReader::Kind::List, "list");
            QList<Ticket> list;
            reader.beginList();
            while (reader.nextElement()) {
                if (reader.kind() == JsonReader::Kind::Text) {
                    // The text element is skipped and logged; every other element goes to
                    // Ticket::read.
                    reader.skip();
                    qInfo().noquote() << "fromJson(): is String!";
                    continue;
                }
                list.append(Ticket::read(reader));
            }
            // ["x", {...}] gives a list of one ticket, and [] gives an empty list rather than an
            // absent one.
            escort.additionalTickets = list;
            break;
        }
        case SelectedTimeslotIds:
            // Timeslot ids must be a list or null; the content is skipped.
            f.checkArray();
            break;
        case Number:
            escort.number = f.integer();
            break;
        case FirstName:
            escort.firstName = f.text();
            break;
        case LastName:
            escort.lastName = f.text();
            break;
        case Birthday:
            // Any JSON value is accepted here, unlike GuestInfo's birthday, which must be an
            // integer.
            escort.birthday = f.any();
            break;
        case CheckinDate:
        case CheckoutDate:
            f.checkInteger();
            break;
        case CheckedIn:
            escort.checkedIn = f.flag();
            break;
        case CheckedOut:
            escort.checkedOut = f.flag();
            break;
        case PresentDates:
            escort.presentDates = f.list<CheckInOutEvent>();
            break;
        // PhoneNumber, Company, Salutation, Title and Email must be text or null and are not kept.
        default:
            f.checkText();
        }
    }
    return escort;
}

EscortInfo EscortInfo::fromJson(const Json &json)
{
    // The round trip through text lets a tree-held escort meet the same checks as one from the
    // guest search.
    return readFromTree<EscortInfo>(json);
}

GuestInfo GuestInfo::fromJson(const Json &json)
{
    // Throws TypeError unless json is an object; each getter below then returns no value for an
    // absent or null key and throws for a wrong type.
    const JsonFields f(json, "GuestInfo");
    GuestInfo guest;
    guest.checkinId = f.text("checkinId");
    guest.visitorId = f.text("visitorId");
    guest.firstName = f.text("firstName");
    guest.lastName = f.text("lastName");
    guest.position = f.text("position");
    guest.company = f.text("company");
    // Checked and dropped: these keys still fail the guest when wrongly typed.
    f.text("info");
    guest.age = f.integer("age");
    f.text("salutation");
    f.text("pronouns");
    f.text("title");
    guest.email = f.text("email");
    guest.birthday = f.integer("birthday");
    guest.vip = f.flag("vip");
    // Kept as whatever JSON value the server sends, so no type is enforced here.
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
    // Each element must be an object, read through CheckInOutEvent::fromJson; a non-list value
    // fails the guest.
    guest.mainGuestPresentDates = f.list<CheckInOutEvent>("mainGuestPresentDates");
    f.flag("canCustomizeDate");
    f.flag("disableCheckin");
    // Each escort object passes through EscortInfo::fromJson, which serialises it and reads it
    // back as text.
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
    // Text goes through logValue; an absent value shows as the word null.
    return value ? logValue(*value) : QStringLiteral("null");
}
QString show(const std::optional<qint64> &value)
{
    return value ? QString::number(*value) : QStringLiteral("null");
}
} // namespace

QString GuestInfo::toFormattedString() const
{
    // The escort count is null when escortPersons is absent and 0 for an empty list.
    return QStringLiteral("GuestInfo(visitorId: ") + show(visitorId) + QStringLiteral(")\nfirstName: ") + show(firstName)
        + QStringLiteral("\nemail: ") + show(email) + QStringLiteral("\nnote: ") + show(internalNote)
        + QStringLiteral("\nvisitorCount: ") + show(visitorCount) + QStringLiteral("\ncheckInCount: ") + show(checkinCount)
        + QStringLiteral("\ncheckOutCount: ") + show(checkoutCount) + QStringLiteral("\nEscortLen: ")
        + (escortPersons ? QString::number(escortPersons->size()) : QStringLiteral("null"));
}

namespace {
QString joinNames(const std::optional<QString> &first, const std::optional<QString> &last)
{
    // First "Ann" with no last name gives "Ann " trimmed to "Ann"; both absent or empty gives
    // empty text.
    return (first.value_or(QString()) + QLatin1Char(' ') + last.value_or(QString())).trimmed();
}

QList<Ticket> joinTickets(const std::optional<Ticket> &ticket, const std::optional<QList<Ticket>> &additional)
{
    QList<Ticket> tickets;
    // The main ticket comes first, then the additional ones in list order; an absent part adds
    // nothing.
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
    // With both names empty and no e-mail the result is empty text, as it is when the e-mail
    // itself is empty.
    return name.isEmpty() ? email.value_or(QString()) : name;
}

QList<Ticket> GuestInfo::allTickets() const
{
    return joinTickets(ticket, additionalTickets);
}
