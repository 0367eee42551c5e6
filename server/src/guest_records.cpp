#include "guest_records.h"

#include "database.h"

#include <QDateTime>
#include <QHash>
#include <QSqlQuery>
#include <QTimeZone>

#include <cmath>

namespace {

std::optional<qint64> optInt(const QVariant &v)
{
    if (v.isNull())
        return std::nullopt;
    return v.toLongLong();
}

Json intOrNull(const std::optional<qint64> &v)
{
    return v ? Json(*v) : Json(nullptr);
}

Json textOrNullIfEmpty(const QString &s)
{
    return s.isEmpty() ? Json(nullptr) : Json(toStd(s));
}

QString isoDate(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(Qt::ISODateWithMs);
}

// Binds at most this many ids per statement, well below SQLite's limit.
constexpr int kChunk = 500;

QString placeholders(int n)
{
    QString s;
    for (int i = 0; i < n; ++i)
        s += i ? QStringLiteral(", ?") : QStringLiteral("?");
    return s;
}

Json presenceJson(const QList<PresenceRow> &rows)
{
    Json list = Json::array();
    for (const PresenceRow &p : rows) {
        Json e;
        e["checkin"] = p.checkin;
        e["checkout"] = intOrNull(p.checkout);
        e["checkinNote"] = nullptr;
        e["checkoutNote"] = nullptr;
        Json in;
        in["id"] = toStd(p.checkinUserId);
        in["fullName"] = toStd(p.checkinUserName);
        e["checkinUser"] = in;
        if (p.checkout) {
            Json out;
            out["id"] = toStd(p.checkoutUserId);
            out["fullName"] = toStd(p.checkoutUserName);
            e["checkoutUser"] = out;
        } else {
            e["checkoutUser"] = nullptr;
        }
        list.push_back(e);
    }
    return list;
}

Json ticketsAfterFirst(const QList<TicketRow> &tickets)
{
    Json list = Json::array();
    for (qsizetype i = 1; i < tickets.size(); ++i)
        list.push_back(GuestRecords::ticketJson(tickets[i]));
    return list;
}

Json escortJson(const GuestRow &guest, const PersonRow &p)
{
    Json e;
    e["ticket"] = p.tickets.isEmpty() ? Json(nullptr) : GuestRecords::ticketJson(p.tickets.first());
    e["additionalTickets"] = ticketsAfterFirst(p.tickets);
    e["selectedTimeslotIds"] = Json::array();
    e["number"] = p.idx - 1;
    e["firstName"] = textOrNullIfEmpty(p.firstName);
    e["lastName"] = textOrNullIfEmpty(p.lastName);
    e["position"] = nullptr;
    e["phoneNumber"] = nullptr;
    e["company"] = nullptr;
    e["salutation"] = nullptr;
    e["title"] = nullptr;
    e["email"] = nullptr;
    e["birthday"] = intOrNull(p.birthday);
    e["gender"] = nullptr;
    e["covidState"] = nullptr;
    e["checkinDate"] = intOrNull(p.checkinDate);
    e["checkedIn"] = p.checkedIn;
    e["checkoutDate"] = intOrNull(p.checkoutDate);
    e["checkedOut"] = p.checkedOut;
    e["presentDates"] = presenceJson(p.presence);
    e["address"] = nullptr;
    e["web"] = nullptr;
    e["info"] = nullptr;
    Q_UNUSED(guest);
    return e;
}

void loadChildren(Database &db, QList<GuestRow> &guests)
{
    QHash<QString, GuestRow *> byId;
    for (GuestRow &g : guests)
        byId.insert(g.id, &g);
    const QStringList ids = byId.keys();
    for (qsizetype start = 0; start < ids.size(); start += kChunk) {
        const QStringList chunk = ids.mid(start, kChunk);
        QVariantList binds;
        for (const QString &id : chunk)
            binds.append(id);
        const QString in = placeholders(int(chunk.size()));

        QSqlQuery p = db.run(QStringLiteral("SELECT guest_id, idx, first_name, last_name, birthday, checked_in,"
                                            " checkin_date, checked_out, checkout_date FROM persons"
                                            " WHERE guest_id IN (%1) ORDER BY guest_id, idx").arg(in),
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
            byId.value(p.value(0).toString())->persons.append(row);
        }
        auto person = [&](const QString &guestId, int idx) -> PersonRow * {
            GuestRow *g = byId.value(guestId);
            if (!g)
                return nullptr;
            for (PersonRow &r : g->persons)
                if (r.idx == idx)
                    return &r;
            return nullptr;
        };

        QSqlQuery pr = db.run(QStringLiteral("SELECT guest_id, idx, checkin, checkin_user_id, checkin_user_name,"
                                             " checkout, checkout_user_id, checkout_user_name FROM presence"
                                             " WHERE guest_id IN (%1) ORDER BY id").arg(in),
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

        QSqlQuery t = db.run(QStringLiteral("SELECT guest_id, idx, id, display_name, type, color, gross_price,"
                                            " tax_rate, currency, seat_area, seat_row, seat_number, seat_info,"
                                            " max_checkins, checkin_count, value_card_code FROM tickets"
                                            " WHERE guest_id IN (%1) ORDER BY guest_id, idx, sort").arg(in),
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
}

} // namespace

int GuestRow::presentCount() const
{
    int n = 0;
    for (const PersonRow &p : persons)
        n += p.present() ? 1 : 0;
    return n;
}

int GuestRow::checkedOutCount() const
{
    int n = 0;
    for (const PersonRow &p : persons)
        n += (p.checkedIn && p.checkedOut) ? 1 : 0;
    return n;
}

QString GuestRow::displayName() const
{
    const QString name = (firstName + u' ' + lastName).trimmed();
    if (!name.isEmpty())
        return name;
    return email.isEmpty() ? company : email;
}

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

QList<GuestRow> loadMany(Database &db, const QStringList &ids)
{
    QHash<QString, GuestRow> found;
    for (qsizetype start = 0; start < ids.size(); start += kChunk) {
        const QStringList chunk = ids.mid(start, kChunk);
        QVariantList binds;
        for (const QString &id : chunk)
            binds.append(id);
        QSqlQuery q = db.run(
            QStringLiteral("SELECT g.id, g.event_id, e.agency_id, g.code, g.checkin_id, g.status, g.vip,"
                           " g.salutation, g.title, g.first_name, g.last_name, g.email, g.company, g.position,"
                           " g.age, g.birthday, g.language, g.internal_note, g.event_internal_note, g.created,"
                           " g.modified, g.invited, g.confirmed, g.declined"
                           " FROM guests g JOIN events e ON e.id = g.event_id WHERE g.id IN (%1)")
                .arg(placeholders(int(chunk.size()))),
            binds);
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
    }
    QList<GuestRow> guests;
    guests.reserve(found.size());
    for (const QString &id : ids) {
        auto it = found.find(id);
        if (it != found.end())
            guests.append(*it);
    }
    loadChildren(db, guests);
    return guests;
}

std::optional<GuestRow> load(Database &db, const QString &visitorId)
{
    QList<GuestRow> list = loadMany(db, {visitorId});
    if (list.isEmpty())
        return std::nullopt;
    return list.first();
}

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

Json ticketJson(const TicketRow &t)
{
    // Prices go out with their fraction (10.0, not 10): clients tell decimals from integers.
    const double gross = t.grossPrice;
    const double net = std::round(gross / (1.0 + t.taxRate / 100.0) * 100.0) / 100.0;
    const double tax = std::round((gross - net) * 100.0) / 100.0;
    Json j;
    j["id"] = toStd(t.id);
    j["date"] = nullptr;
    j["displayName"] = toStd(t.displayName);
    j["amount"] = 1;
    j["netPrice"] = net;
    j["taxPrice"] = tax;
    j["grossPrice"] = gross;
    j["currency"] = toStd(t.currency.isEmpty() ? QStringLiteral("EUR") : t.currency);
    j["tax"] = toStd(QString::number(t.taxRate) + u'%');
    j["type"] = toStd(t.type);
    j["color"] = textOrNullIfEmpty(t.color);
    if (t.seatNumber.isEmpty() && t.seatInfo.isEmpty()) {
        j["chair"] = nullptr;
    } else {
        QStringList total;
        if (!t.seatArea.isEmpty())
            total << t.seatArea;
        if (!t.seatRow.isEmpty())
            total << QStringLiteral("Reihe %1").arg(t.seatRow);
        if (!t.seatNumber.isEmpty())
            total << QStringLiteral("Platz %1").arg(t.seatNumber);
        Json chair;
        chair["infoText"] = textOrNullIfEmpty(t.seatInfo);
        chair["row"] = textOrNullIfEmpty(t.seatRow);
        chair["identifier"] = textOrNullIfEmpty(t.seatNumber);
        chair["area"] = textOrNullIfEmpty(t.seatArea);
        chair["pk"] = toStd(t.id + QStringLiteral("-seat"));
        chair["total"] = toStd(total.join(QStringLiteral(", ")));
        j["chair"] = chair;
    }
    return j;
}

Json guestInfo(const GuestRow &g, const QList<AgreementRow> &pending, const QString &firstTicketId)
{
    const PersonRow &main = g.persons.first();
    QList<TicketRow> mainTickets = main.tickets;
    for (qsizetype i = 0; i < mainTickets.size(); ++i) {
        if (!firstTicketId.isEmpty() && mainTickets[i].id == firstTicketId) {
            mainTickets.move(i, 0);
            break;
        }
    }
    Json j;
    j["checkinId"] = toStd(g.checkinId);
    j["visitorId"] = toStd(g.id);
    j["firstName"] = textOrNullIfEmpty(g.firstName);
    j["lastName"] = textOrNullIfEmpty(g.lastName);
    j["position"] = textOrNullIfEmpty(g.position);
    j["company"] = textOrNullIfEmpty(g.company);
    j["info"] = nullptr;
    j["web"] = nullptr;
    j["age"] = intOrNull(g.age);
    j["salutation"] = textOrNullIfEmpty(g.salutation);
    j["pronouns"] = nullptr;
    j["title"] = textOrNullIfEmpty(g.title);
    j["email"] = textOrNullIfEmpty(g.email);
    j["birthday"] = intOrNull(g.birthday);
    j["vip"] = g.vip;
    j["covidState"] = nullptr;
    j["calucatedLanguage"] = textOrNullIfEmpty(g.language);
    j["status"] = toStd(g.status);
    j["internalNote"] = textOrNullIfEmpty(g.internalNote);
    j["eventInternalNote"] = textOrNullIfEmpty(g.eventInternalNote);
    j["visitorCount"] = qint64(g.persons.size());
    j["checkinCount"] = g.presentCount();
    j["checkoutCount"] = g.checkedOutCount();
    j["canPrintLabels"] = true;
    j["printLabelAfterCheckin"] = true;
    j["mainGuestCheckedIn"] = main.checkedIn;
    j["mainGuestCheckinDate"] = intOrNull(main.checkinDate);
    j["mainGuestCheckedOut"] = main.checkedOut;
    j["mainGuestCheckoutDate"] = intOrNull(main.checkoutDate);
    j["mainGuestPresentDates"] = presenceJson(main.presence);
    j["canCustomizeDate"] = false;
    j["disableCheckin"] = false;
    Json escorts = Json::array();
    for (qsizetype i = 1; i < g.persons.size(); ++i)
        escorts.push_back(escortJson(g, g.persons[i]));
    j["escortPersons"] = escorts;
    j["ticket"] = mainTickets.isEmpty() ? Json(nullptr) : ticketJson(mainTickets.first());
    j["additionalTickets"] = ticketsAfterFirst(mainTickets);
    j["checkInType"] = !firstTicketId.isEmpty() ? "TICKET" : "VISITOR";
    Json agreements = Json::array();
    for (const AgreementRow &a : pending) {
        Json e;
        e["id"] = toStd(a.id);
        e["logicType"] = toStd(a.logicType);
        e["displayName"] = toStd(a.displayName);
        e["description"] = toStd(a.description);
        e["appearance"] = toStd(a.appearance);
        e["sortOrder"] = a.sortOrder;
        agreements.push_back(e);
    }
    j["agreements"] = agreements;
    return j;
}

Json searchEntry(const GuestRow &g)
{
    Json j;
    j["id"] = toStd(g.id);
    j["created"] = toStd(isoDate(g.created));
    j["lastModified"] = toStd(isoDate(g.modified));
    j["confirmed"] = g.confirmed.has_value();
    j["visitorCount"] = qint64(g.persons.size());
    j["checkinCount"] = g.presentCount();
    j["checkoutCount"] = g.checkedOutCount();
    j["originalCheckinCount"] = g.presentCount();
    j["originalCheckoutCount"] = g.checkedOutCount();
    Json escorts = Json::array();
    for (qsizetype i = 1; i < g.persons.size(); ++i)
        escorts.push_back(escortJson(g, g.persons[i]));
    j["escortPersons"] = escorts;
    j["vip"] = g.vip;
    j["forceConfirmed"] = false;
    j["status"] = toStd(g.status);
    j["disableDoi"] = false;
    j["invitationDate"] = intOrNull(g.invited);
    j["invited"] = g.invited.has_value();
    j["registerDate"] = intOrNull(g.confirmed);
    j["confirmDate"] = intOrNull(g.confirmed);
    j["declineDate"] = intOrNull(g.declined);
    Json account;
    account["id"] = toStd(QStringLiteral("ua-") + g.id);
    account["firstName"] = textOrNullIfEmpty(g.firstName);
    account["lastName"] = textOrNullIfEmpty(g.lastName);
    account["image"] = nullptr;
    account["company"] = textOrNullIfEmpty(g.company);
    account["email"] = textOrNullIfEmpty(g.email);
    account["userStatus"] = "ACTIVE";
    account["covidState"] = nullptr;
    account["user"] = nullptr;
    if (g.language.isEmpty()) {
        account["calucatedLanguage"] = nullptr;
    } else {
        Json language;
        language["languageCode"] = toStd(g.language);
        account["calucatedLanguage"] = language;
    }
    j["userAccount"] = account;
    j["internalNote"] = textOrNullIfEmpty(g.internalNote);
    return j;
}

} // namespace GuestRecords
