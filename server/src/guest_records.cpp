/*
 * Reads guests from the database into GuestRow trees and writes them as the JSON records of the
 * scan lookup and the guest search. Loading runs in two stages: loadMany or loadSearchPage fetches
 * the guest rows, then loadChildren fills each guest's persons, presence periods and tickets. It
 * does this with one query per table, all bound to the same JSON list of ids, and attaches each
 * row through a map from guest id to guest. Persons are sorted by idx, so the main guest (idx 0)
 * sits at index 0 of persons when its row exists. The writers take escorts from index 1 on and
 * split each ticket list into a first ticket and the rest.
 */
#include "guest_records.h"

#include "database.h"

#include <QDateTime>
#include <QHash>
#include <QSqlQuery>
#include <QTimeZone>

#include <cmath>

namespace {

// How much of a guest to load: everything, or what a search entry shows (the main guest's
// presence and tickets left out).
enum class Detail { Full, SearchEntry };

// Keeps SQL NULL apart from zero: a NULL column becomes nullopt and anything else its integer
// value, so an absent date is never written as 0.
std::optional<qint64> optInt(const QVariant &v)
{
    if (v.isNull())
        return std::nullopt;
    return v.toLongLong();
}

// The ids as one bound value, a JSON list that SQL reads with json_each. Binding thousands of
// values one by one cost more than the statements themselves (the driver looks each one up by
// its position), and split the work into hundreds of statements.
QString idList(const QStringList &ids)
{
    // For the ids a and b the bound text is the JSON array ["a","b"], which json_each in the
    // queries turns back into one row per id.
    JsonWriter list;
    list.beginArray();
    for (const QString &id : ids)
        list.value(id);
    list.endArray();
    return fromStd(list.take());
}

// Writes one object per period in the order given, with both note fields always null; an open
// period (no checkout yet) gets null for both its checkout time and checkoutUser.
void writePresence(JsonWriter &w, const QList<PresenceRow> &rows)
{
    w.beginArray();
    for (const PresenceRow &p : rows) {
        w.beginObject();
        w.key("checkin").value(p.checkin);
        w.key("checkout").nullOr(p.checkout);
        w.key("checkinNote").null();
        w.key("checkoutNote").null();
        w.key("checkinUser").beginObject();
        w.key("id").value(p.checkinUserId);
        w.key("fullName").value(p.checkinUserName);
        w.endObject();
        if (p.checkout) {
            w.key("checkoutUser").beginObject();
            w.key("id").value(p.checkoutUserId);
            w.key("fullName").value(p.checkoutUserName);
            w.endObject();
        } else {
            w.key("checkoutUser").null();
        }
        w.endObject();
    }
    w.endArray();
}

// Starts at index 1 because the first ticket is written on its own under the key ticket; with zero
// or one ticket the array is empty.
void writeTicketsAfterFirst(JsonWriter &w, const QList<TicketRow> &tickets)
{
    w.beginArray();
    for (qsizetype i = 1; i < tickets.size(); ++i)
        GuestRecords::writeTicket(w, tickets[i]);
    w.endArray();
}

// Writes an escort in the shape of a full person record: fields the persons table does not hold
// are null, and the timeslot list is always empty.
void writeEscort(JsonWriter &w, const PersonRow &p)
{
    w.beginObject();
    w.key("ticket");
    if (p.tickets.isEmpty())
        w.null();
    else
        GuestRecords::writeTicket(w, p.tickets.first());
    w.key("additionalTickets");
    writeTicketsAfterFirst(w, p.tickets);
    w.key("selectedTimeslotIds").beginArray();
    w.endArray();
    // Escorts are numbered from 0, so the person with idx 1 is number 0 and idx 2 is number 1.
    w.key("number").value(p.idx - 1);
    w.key("firstName").textOrNullIfEmpty(p.firstName);
    w.key("lastName").textOrNullIfEmpty(p.lastName);
    w.key("position").null();
    w.key("phoneNumber").null();
    w.key("company").null();
    w.key("salutation").null();
    w.key("title").null();
    w.key("email").null();
    w.key("birthday").nullOr(p.birthday);
    w.key("gender").null();
    w.key("covidState").null();
    w.key("checkinDate").nullOr(p.checkinDate);
    w.key("checkedIn").value(p.checkedIn);
    w.key("checkoutDate").nullOr(p.checkoutDate);
    w.key("checkedOut").value(p.checkedOut);
    w.key("presentDates");
    writePresence(w, p.presence);
    w.key("address").null();
    w.key("web").null();
    w.key("info").null();
    w.endObject();
}

// Fills the persons, presence and tickets of the given guests in place, using three queries that
// share one bound id list. It keeps pointers into guests through byId, so the list must not be
// resized while it runs. Presence and ticket rows reach their person through the person lambda.
void loadChildren(Database &db, QList<GuestRow> &guests, Detail detail)
{
    QHash<QString, GuestRow *> byId;
    QStringList ids;
    for (GuestRow &g : guests) {
        byId.insert(g.id, &g);
        ids.append(g.id);
    }
    // With no guests no query runs and the list is left as it was.
    if (ids.isEmpty())
        return;
    const QVariantList binds{idList(ids)};
    // A search entry shows the main guest's presence and tickets nowhere, only the escorts'.
    const QString persons = detail == Detail::SearchEntry ? QStringLiteral(" AND idx > 0") : QString();

    // Persons are read for both kinds of detail, the main guest included, since the counts and
    // flags need every person; ORDER BY idx puts each guest's main guest first.
    QSqlQuery p = db.run(QStringLiteral("SELECT guest_id, idx, first_name, last_name, birthday, checked_in,"
                                        " checkin_date, checked_out, checkout_date FROM persons"
                                        " WHERE guest_id IN (SELECT value FROM json_each(?)) ORDER BY guest_id, idx"),
                         binds);
    while (p.next()) {
        PersonRow row;
        row.idx = p.value(1).toInt();
        row.firstName = p.value(2).toString();
        row.lastName = p.value(3).toString();
        row.birthday = optInt(p.value(4));
        row.checkedIn = p.value(5).toBool();
        row.checkinDate = optInt(p.value(6));
        row.checkedOut = p.value(7).toBool();
        row.checkoutDate = optInt(p.value(8));
        // Every guest_id returned is one of the bound ids, so the lookup finds a row in byId.
        byId.value(p.value(0).toString())->persons.append(row);
    }
    // Finds the person a presence or ticket row belongs to by guest id and idx, searching that
    // guest's persons linearly; a row whose person was not loaded gets null and is dropped.
    auto person = [&](const QString &guestId, int idx) -> PersonRow * {
        GuestRow *g = byId.value(guestId);
        if (!g)
            return nullptr;
        for (PersonRow &r : g->persons)
            if (r.idx == idx)
                return &r;
        return nullptr;
    };

    // Sorted by presence id, so each person's periods are appended, and later written, in
    // ascending id order.
    QSqlQuery pr = db.run(QStringLiteral("SELECT guest_id, idx, checkin, checkin_user_id, checkin_user_name,"
                                         " checkout, checkout_user_id, checkout_user_name FROM presence"
                                         " WHERE guest_id IN (SELECT value FROM json_each(?))%1 ORDER BY id").arg(persons),
                          binds);
    while (pr.next()) {
        PresenceRow row;
        row.checkin = pr.value(2).toLongLong();
        row.checkinUserId = pr.value(3).toString();
        row.checkinUserName = pr.value(4).toString();
        row.checkout = optInt(pr.value(5));
        row.checkoutUserId = pr.value(6).toString();
        row.checkoutUserName = pr.value(7).toString();
        if (PersonRow *target = person(pr.value(0).toString(), pr.value(1).toInt()))
            target->presence.append(row);
    }

    // Sorted by guest, person and then sort, so each person's tickets arrive in their sort order
    // and the first one is the one written under ticket.
    QSqlQuery t = db.run(QStringLiteral("SELECT guest_id, idx, id, display_name, type, color, gross_price,"
                                        " tax_rate, currency, seat_area, seat_row, seat_number, seat_info,"
                                        " max_checkins, checkin_count, value_card_code FROM tickets"
                                        " WHERE guest_id IN (SELECT value FROM json_each(?))%1"
                                        " ORDER BY guest_id, idx, sort").arg(persons),
                         binds);
    while (t.next()) {
        TicketRow row;
        row.idx = t.value(1).toInt();
        row.id = t.value(2).toString();
        row.displayName = t.value(3).toString();
        row.type = t.value(4).toString();
        row.color = t.value(5).toString();
        row.grossPrice = t.value(6).toDouble();
        row.taxRate = t.value(7).toInt();
        row.currency = t.value(8).toString();
        row.seatArea = t.value(9).toString();
        row.seatRow = t.value(10).toString();
        row.seatNumber = t.value(11).toString();
        row.seatInfo = t.value(12).toString();
        row.maxCheckins = t.value(13).toInt();
        row.checkinCount = t.value(14).toInt();
        row.valueCardCode = t.value(15).toString();
        if (PersonRow *target = person(t.value(0).toString(), row.idx))
            target->tickets.append(row);
    }
}

} // namespace

// Counts the persons who are checked in and not checked out, the main guest included.
int GuestRow::presentCount() const
{
    int n = 0;
    for (const PersonRow &p : persons)
        n += p.present() ? 1 : 0;
    return n;
}

// Counts persons with both flags set; a checkout flag without a check-in is not counted.
int GuestRow::checkedOutCount() const
{
    int n = 0;
    for (const PersonRow &p : persons)
        n += (p.checkedIn && p.checkedOut) ? 1 : 0;
    return n;
}

// Uses first and last name when either is set; otherwise the email, and the company only when the
// email is empty too, so the result can be empty.
QString GuestRow::displayName() const
{
    const QString name = (firstName + u' ' + lastName).trimmed();
    if (!name.isEmpty())
        return name;
    return email.isEmpty() ? company : email;
}

// Index 0 is the main guest and goes through displayName. An escort without a name, or an idx that
// no person has, gets the numbered label instead, with 2 for idx 2.
QString GuestRow::personName(int idx) const
{
    if (idx == 0)
        return displayName();
    for (const PersonRow &p : persons) {
        if (p.idx == idx) {
            const QString name = (p.firstName + u' ' + p.lastName).trimmed();
            if (!name.isEmpty())
                return name;
        }
    }
    return QStringLiteral("Begleitperson %1").arg(idx);
}

namespace GuestRecords {

// The guest query returns rows in no set order, so they go into a map first and are then picked in
// the order of ids. Ids with no guest row are skipped, so the result can be shorter than ids.
QList<GuestRow> loadMany(Database &db, const QStringList &ids)
{
    QHash<QString, GuestRow> found;
    if (ids.isEmpty())
        return {};
    // The agency comes from the guest's event through an inner join, so a guest whose event row is
    // missing is not found.
    QSqlQuery q = db.run(
        QStringLiteral("SELECT g.id, g.event_id, e.agency_id, g.code, g.checkin_id, g.status, g.vip,"
                       " g.salutation, g.title, g.first_name, g.last_name, g.email, g.company, g.position,"
                       " g.age, g.birthday, g.language, g.internal_note, g.event_internal_note, g.created,"
                       " g.modified, g.invited, g.confirmed, g.declined"
                       " FROM guests g JOIN events e ON e.id = g.event_id"
                       " WHERE g.id IN (SELECT value FROM json_each(?))"),
        {idList(ids)});
    while (q.next()) {
        GuestRow g;
        g.id = q.value(0).toString();
        g.eventId = q.value(1).toString();
        g.agencyId = q.value(2).toString();
        g.code = q.value(3).toString();
        g.checkinId = q.value(4).toString();
        g.status = q.value(5).toString();
        g.vip = q.value(6).toBool();
        g.salutation = q.value(7).toString();
        g.title = q.value(8).toString();
        g.firstName = q.value(9).toString();
        g.lastName = q.value(10).toString();
        g.email = q.value(11).toString();
        g.company = q.value(12).toString();
        g.position = q.value(13).toString();
        g.age = optInt(q.value(14));
        g.birthday = optInt(q.value(15));
        g.language = q.value(16).toString();
        g.internalNote = q.value(17).toString();
        g.eventInternalNote = q.value(18).toString();
        g.created = q.value(19).toLongLong();
        g.modified = q.value(20).toLongLong();
        g.invited = optInt(q.value(21));
        g.confirmed = optInt(q.value(22));
        g.declined = optInt(q.value(23));
        found.insert(g.id, g);
    }
    QList<GuestRow> guests;
    guests.reserve(found.size());
    for (const QString &id : ids) {
        auto it = found.find(id);
        if (it != found.end())
            guests.append(*it);
    }
    // Full detail loads the main guest's presence and tickets as well, which writeGuestInfo
    // writes.
    loadChildren(db, guests, Detail::Full);
    return guests;
}

QList<GuestRow> loadSearchPage(Database &db, const QString &where, const QVariantList &binds, int limit, qint64 offset)
{
    // Only the columns a search entry shows, read in the answer's order: no list of ids to
    // send back, no reordering.
    QVariantList pageBinds = binds;
    // limit and offset are appended after the caller's values because their two placeholders come
    // last in the statement.
    pageBinds << limit << offset;
    // where is joined into the SQL as text, and only its values go through binds. g.id as the last
    // sort key gives guests with equal names a fixed order from one page request to the next.
    QSqlQuery q = db.run(QStringLiteral("SELECT g.id, g.status, g.vip, g.first_name, g.last_name, g.email, g.company,"
                                        " g.language, g.internal_note, g.created, g.modified, g.invited, g.confirmed,"
                                        " g.declined FROM guests g WHERE ")
                             + where
                             + QStringLiteral(" ORDER BY g.last_name COLLATE NOCASE, g.first_name COLLATE NOCASE, g.id"
                                              " LIMIT ? OFFSET ?"),
                         pageBinds);
    QList<GuestRow> guests;
    while (q.next()) {
        GuestRow g;
        g.id = q.value(0).toString();
        g.status = q.value(1).toString();
        g.vip = q.value(2).toBool();
        g.firstName = q.value(3).toString();
        g.lastName = q.value(4).toString();
        g.email = q.value(5).toString();
        g.company = q.value(6).toString();
        g.language = q.value(7).toString();
        g.internalNote = q.value(8).toString();
        g.created = q.value(9).toLongLong();
        g.modified = q.value(10).toLongLong();
        g.invited = optInt(q.value(11));
        g.confirmed = optInt(q.value(12));
        g.declined = optInt(q.value(13));
        guests.append(std::move(g));
    }
    // Columns not selected here (event, agency, code, check-in id, position, age, birthday, event
    // note) keep their defaults in each GuestRow.
    loadChildren(db, guests, Detail::SearchEntry);
    return guests;
}

// A loadMany with one id, giving nullopt when no guest has that id.
std::optional<GuestRow> load(Database &db, const QString &visitorId)
{
    QList<GuestRow> list = loadMany(db, {visitorId});
    if (list.isEmpty())
        return std::nullopt;
    return list.first();
}

// Pending means the guest_agreements row has a NULL status; the agreement id as second sort key
// fixes the order of agreements sharing a sort_order.
QList<AgreementRow> pendingAgreements(Database &db, const QString &visitorId)
{
    QSqlQuery q = db.run(QStringLiteral("SELECT a.id, a.display_name, a.description, a.appearance, a.logic_type,"
                                        " a.sort_order FROM guest_agreements ga JOIN agreements a ON a.id = ga.agreement_id"
                                        " WHERE ga.guest_id = ? AND ga.status IS NULL ORDER BY a.sort_order, a.id"),
                         {visitorId});
    QList<AgreementRow> list;
    while (q.next()) {
        AgreementRow a;
        a.id = q.value(0).toString();
        a.displayName = q.value(1).toString();
        a.description = q.value(2).toString();
        a.appearance = q.value(3).toString();
        a.logicType = q.value(4).toString();
        a.sortOrder = q.value(5).toInt();
        list.append(a);
    }
    return list;
}

void writeTicket(JsonWriter &w, const TicketRow &t)
{
    // Prices go out with their fraction (10.0, not 10): clients tell decimals from integers.
    const double gross = t.grossPrice;
    // Net is the gross taken back out of the tax rate and rounded to cents, and tax is the rounded
    // difference. For example, gross 11.90 at 19 gives 11.90 / 1.19 = 10.00 net and 1.90 tax.
    const double net = std::round(gross / (1.0 + t.taxRate / 100.0) * 100.0) / 100.0;
    const double tax = std::round((gross - net) * 100.0) / 100.0;
    w.beginObject();
    w.key("id").value(t.id);
    w.key("date").null();
    w.key("displayName").value(t.displayName);
    w.key("amount").value(1);
    w.key("netPrice").value(net);
    w.key("taxPrice").value(tax);
    w.key("grossPrice").value(gross);
    // An empty currency is written as EUR.
    w.key("currency").value(t.currency.isEmpty() ? QStringLiteral("EUR") : t.currency);
    // The rate goes out as text with a percent sign, so 19 becomes "19%".
    w.key("tax").value(QString::number(t.taxRate) + u'%');
    w.key("type").value(t.type);
    w.key("color").textOrNullIfEmpty(t.color);
    // A chair object is written only when there is a seat number or seat info; an area or row
    // alone gives null.
    if (t.seatNumber.isEmpty() && t.seatInfo.isEmpty()) {
        w.key("chair").null();
    } else {
        // total joins the parts that are set with commas. Area A, row 3 and seat 12 give A, then
        // the row label with 3, then the seat label with 12; missing parts are left out.
        QStringList total;
        if (!t.seatArea.isEmpty())
            total << t.seatArea;
        if (!t.seatRow.isEmpty())
            total << QStringLiteral("Reihe %1").arg(t.seatRow);
        if (!t.seatNumber.isEmpty())
            total << QStringLiteral("Platz %1").arg(t.seatNumber);
        w.key("chair").beginObject();
        w.key("infoText").textOrNullIfEmpty(t.seatInfo);
        w.key("row").textOrNullIfEmpty(t.seatRow);
        w.key("identifier").textOrNullIfEmpty(t.seatNumber);
        w.key("area").textOrNullIfEmpty(t.seatArea);
        // The seat key is derived from the ticket id, so it is unique as long as ticket ids are.
        w.key("pk").value(t.id + QStringLiteral("-seat"));
        w.key("total").value(total.join(QStringLiteral(", ")));
        w.endObject();
    }
    w.endObject();
}

// Reads persons.first() without a check, so the guest needs at least its main person row. A copy
// of the main guest's tickets is reordered so that the ticket with firstTicketId, when given and
// present, moves to the front and is written as ticket. The others keep their sort order under
// additionalTickets.
void writeGuestInfo(JsonWriter &w, const GuestRow &g, const QList<AgreementRow> &pending, const QString &firstTicketId)
{
    const PersonRow &main = g.persons.first();
    QList<TicketRow> mainTickets = main.tickets;
    for (qsizetype i = 0; i < mainTickets.size(); ++i) {
        // An empty firstTicketId never matches, so the stored ticket order stays.
        if (!firstTicketId.isEmpty() && mainTickets[i].id == firstTicketId) {
            mainTickets.move(i, 0);
            break;
        }
    }
    w.beginObject();
    w.key("checkinId").value(g.checkinId);
    w.key("visitorId").value(g.id);
    w.key("firstName").textOrNullIfEmpty(g.firstName);
    w.key("lastName").textOrNullIfEmpty(g.lastName);
    w.key("position").textOrNullIfEmpty(g.position);
    w.key("company").textOrNullIfEmpty(g.company);
    w.key("info").null();
    w.key("web").null();
    w.key("age").nullOr(g.age);
    w.key("salutation").textOrNullIfEmpty(g.salutation);
    w.key("pronouns").null();
    w.key("title").textOrNullIfEmpty(g.title);
    w.key("email").textOrNullIfEmpty(g.email);
    w.key("birthday").nullOr(g.birthday);
    w.key("vip").value(g.vip);
    w.key("covidState").null();
    w.key("calucatedLanguage").textOrNullIfEmpty(g.language);
    w.key("status").value(g.status);
    w.key("internalNote").textOrNullIfEmpty(g.internalNote);
    w.key("eventInternalNote").textOrNullIfEmpty(g.eventInternalNote);
    // visitorCount counts every loaded person, the main guest and each escort.
    w.key("visitorCount").value(qint64(g.persons.size()));
    w.key("checkinCount").value(g.presentCount());
    w.key("checkoutCount").value(g.checkedOutCount());
    w.key("canPrintLabels").value(true);
    w.key("printLabelAfterCheckin").value(true);
    w.key("mainGuestCheckedIn").value(main.checkedIn);
    w.key("mainGuestCheckinDate").nullOr(main.checkinDate);
    w.key("mainGuestCheckedOut").value(main.checkedOut);
    w.key("mainGuestCheckoutDate").nullOr(main.checkoutDate);
    w.key("mainGuestPresentDates");
    writePresence(w, main.presence);
    w.key("canCustomizeDate").value(false);
    w.key("disableCheckin").value(false);
    w.key("escortPersons").beginArray();
    for (qsizetype i = 1; i < g.persons.size(); ++i)
        writeEscort(w, g.persons[i]);
    w.endArray();
    w.key("ticket");
    if (mainTickets.isEmpty())
        w.null();
    else
        writeTicket(w, mainTickets.first());
    w.key("additionalTickets");
    writeTicketsAfterFirst(w, mainTickets);
    // Any non-empty firstTicketId marks the check-in as by ticket, even when none of the main
    // guest's tickets has that id.
    w.key("checkInType").value(!firstTicketId.isEmpty() ? "TICKET" : "VISITOR");
    w.key("agreements").beginArray();
    for (const AgreementRow &a : pending) {
        w.beginObject();
        w.key("id").value(a.id);
        w.key("logicType").value(a.logicType);
        w.key("displayName").value(a.displayName);
        w.key("description").value(a.description);
        w.key("appearance").value(a.appearance);
        w.key("sortOrder").value(a.sortOrder);
        w.endObject();
    }
    w.endArray();
    w.endObject();
}

// The guest here comes from loadSearchPage, so its main guest has no presence or tickets loaded,
// but its check-in flags still count in presentCount and checkedOutCount. The original counts
// repeat the current ones.
void writeSearchEntry(JsonWriter &w, const GuestRow &g)
{
    w.beginObject();
    w.key("id").value(g.id);
    w.key("created").value(isoDateUtc(g.created));
    w.key("lastModified").value(isoDateUtc(g.modified));
    // confirmed is true whenever a confirmation time is stored; that same time is written as both
    // registerDate and confirmDate.
    w.key("confirmed").value(g.confirmed.has_value());
    w.key("visitorCount").value(qint64(g.persons.size()));
    w.key("checkinCount").value(g.presentCount());
    w.key("checkoutCount").value(g.checkedOutCount());
    w.key("originalCheckinCount").value(g.presentCount());
    w.key("originalCheckoutCount").value(g.checkedOutCount());
    w.key("escortPersons").beginArray();
    for (qsizetype i = 1; i < g.persons.size(); ++i)
        writeEscort(w, g.persons[i]);
    w.endArray();
    w.key("vip").value(g.vip);
    w.key("forceConfirmed").value(false);
    w.key("status").value(g.status);
    w.key("disableDoi").value(false);
    w.key("invitationDate").nullOr(g.invited);
    w.key("invited").value(g.invited.has_value());
    w.key("registerDate").nullOr(g.confirmed);
    w.key("confirmDate").nullOr(g.confirmed);
    w.key("declineDate").nullOr(g.declined);
    w.key("userAccount").beginObject();
    // The account id is built from the guest id, so it is the same in every search answer.
    w.key("id").value(QStringLiteral("ua-") + g.id);
    w.key("firstName").textOrNullIfEmpty(g.firstName);
    w.key("lastName").textOrNullIfEmpty(g.lastName);
    w.key("image").null();
    w.key("company").textOrNullIfEmpty(g.company);
    w.key("email").textOrNullIfEmpty(g.email);
    w.key("userStatus").value("ACTIVE");
    w.key("covidState").null();
    w.key("user").null();
    // The language goes out as an object holding its code, or as null when none is set.
    if (g.language.isEmpty()) {
        w.key("calucatedLanguage").null();
    } else {
        w.key("calucatedLanguage").beginObject();
        w.key("languageCode").value(g.language);
        w.endObject();
    }
    w.endObject();
    w.key("internalNote").textOrNullIfEmpty(g.internalNote);
    w.endObject();
}

} // namespace GuestRecords
