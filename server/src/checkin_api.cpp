// Scan lookup, check-in and check-out of persons, and ticket (value card) check-ins.
#include "guest_records.h"
#include "guest_server.h"
#include "secrets.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>

namespace {

// One day in milliseconds; also the tolerance for a station's clock and the unit of the closing
// grace period.
constexpr qint64 kDayMs = 24LL * 60 * 60 * 1000;
// Label links stay valid for seven days after they are made.
constexpr qint64 kLabelLifetimeMs = 7 * kDayMs;

struct ScanTarget
{
    QString visitorId;
    // Empty when a person was scanned rather than a value card.
    QString ticketId; // set for value cards
};

HttpError notFound()
{
    // Scanner errors carry a number the station can translate; for "not found" it is the HTTP
    // status 404.
    HttpError e = apiError(404, "not_found", "VISITOR_NOT_FOUND", QStringLiteral("SCANNER.ERROR.404"));
    e.body["errorNumber"] = 404;
    return e;
}

HttpError lookupError(int status, int number, const char *errorType)
{
    // For example, lookupError(409, 21, ...) gives the message key "SCANNER.ERROR.21" and
    // errorNumber 21.
    HttpError e = apiError(status, "checkin_info_failed", errorType,
                           QStringLiteral("SCANNER.ERROR.%1").arg(number));
    e.body["errorNumber"] = number;
    return e;
}

// A person marker ("?type=main", "?type=escort&escort=N") or any other query names a
// person for the station; the server resolves the code in front of it.
QString withoutQuery(const QString &code)
{
    // For example, "AB12?type=escort&escort=1" gives "AB12"; a code without '?' comes back
    // unchanged.
    const qsizetype q = code.indexOf(u'?');
    return q < 0 ? code : code.left(q);
}

struct PersonRef
{
    // Index 0 is the main guest; index n ≥ 1 is escort number n − 1.
    int idx;
    Json asJson() const
    {
        // For idx 3 this gives mainGuest false, escortPerson true and escortPersonNumber 2. For
        // idx 0 it gives mainGuest true and null for both escort fields.
        Json j;
        j["mainGuest"] = idx == 0;
        j["escortPerson"] = idx == 0 ? Json(nullptr) : Json(true);
        j["escortPersonNumber"] = idx == 0 ? Json(nullptr) : Json(idx - 1);
        return j;
    }
};

// A missing key gives an empty list. With personCount 3 (the main guest and two escorts), escort
// numbers 0 and 1 map to idx 1 and 2, while number 2 or −1 becomes −2, an unknown person. Both
// flags set, neither set, or an escort without a number stays −1, which is a malformed request.
QList<PersonRef> readPersons(const Json &body, const char *key, int personCount)
{
    QList<PersonRef> list;
    const Json *value = member(body, key);
    if (!value)
        return list;
    if (!value->is_array())
        throw badRequest(QStringLiteral("\"%1\" must be a list").arg(QLatin1String(key)));
    for (const Json &entry : *value) {
        if (!entry.is_object())
            throw badRequest(QStringLiteral("\"%1\" must hold objects").arg(QLatin1String(key)));
        const bool main = optFlag(entry, "mainGuest", false);
        const bool escort = optFlag(entry, "escortPerson", false);
        const std::optional<qint64> number = optInteger(entry, "escortPersonNumber");
        int idx = -1;
        if (main && !escort)
            idx = 0;
        else if (!main && escort && number)
            idx = (*number >= 0 && *number < personCount - 1) ? int(*number) + 1 : -2;
        if (idx == -2)
            throw apiError(400, "unknown_person", "UNKNOWN_PERSON", QStringLiteral("SCANNER.ERROR.NO_EXPLICIT_GUEST_IN_URL"));
        if (idx < 0)
            throw badRequest(QStringLiteral("Each person is either the main guest or an escort with its number"));
        list.append(PersonRef{idx});
    }
    return list;
}

struct AgreementAnswer
{
    QString id;
    bool confirmed = false;
    QByteArray signaturePng;
};

// A missing key gives an empty list. Each entry needs an id and CONFIRMED or DECLINED. Only a
// confirmation needs a signature, and a declined answer keeps signaturePng empty.
QList<AgreementAnswer> readAgreements(const Json &body)
{
    QList<AgreementAnswer> answers;
    const Json *value = member(body, "agreements");
    if (!value)
        return answers;
    if (!value->is_array())
        throw badRequest(QStringLiteral("\"agreements\" must be a list"));
    static const QString prefix = QStringLiteral("data:image/png;base64,");
    for (const Json &entry : *value) {
        if (!entry.is_object())
            throw badRequest(QStringLiteral("\"agreements\" must hold objects"));
        AgreementAnswer a;
        a.id = optText(entry, "id");
        const QString status = optText(entry, "status");
        if (a.id.isEmpty() || (status != QLatin1String("CONFIRMED") && status != QLatin1String("DECLINED")))
            throw badRequest(QStringLiteral("Each agreement needs an id and the status CONFIRMED or DECLINED"));
        a.confirmed = status == QLatin1String("CONFIRMED");
        if (a.confirmed) {
            const QString signature = optText(entry, "signature");
            if (!signature.startsWith(prefix))
                throw apiError(400, "invalid_signature", "INVALID_SIGNATURE", QStringLiteral("SCANNER.ERROR.INVALID_SIGNATURE"));
            // Strict decoding: any character outside Base64 makes the whole signature invalid
            // instead of being skipped.
            auto decoded = QByteArray::fromBase64Encoding(signature.mid(prefix.size()).toLatin1(),
                                                          QByteArray::AbortOnBase64DecodingErrors);
            // Checks only the eight-byte PNG file signature at the start; the rest of the image is
            // not examined.
            if (!decoded || !decoded.decoded.startsWith("\x89PNG\r\n\x1a\n"))
                throw apiError(400, "invalid_signature", "INVALID_SIGNATURE", QStringLiteral("SCANNER.ERROR.INVALID_SIGNATURE"));
            a.signaturePng = *decoded;
        }
        answers.append(a);
    }
    return answers;
}

} // namespace

void GuestServer::requireVisitorInAccount(const Session &session, const QString &visitorId)
{
    // A guest of another agency's event gets the same 404 as a guest that does not exist.
    if (m_db.scalar(QStringLiteral("SELECT 1 FROM guests g JOIN events e ON e.id = g.event_id"
                                   " WHERE g.id = ? AND e.agency_id = ?"),
                    {visitorId, session.agencyId}).isNull())
        throw notFound();
}

// "data" is the scanned text, Base64-encoded. After decoding, a "T:" prefix means a value card,
// "ac:" a client card, and anything else a guest code or address. The guest found is answered with
// its details and its pending agreements.
HttpResponse GuestServer::checkinInfos(const HttpRequest &request, const Session &session)
{
    try {
        const Json body = parseJsonObject(request.body);
        const QString data = optText(body, "data");
        const QString eventId = optText(body, "eventId");
        if (data.isEmpty())
            throw badRequest(QStringLiteral("\"data\" is required"));
        // Strict Base64; text that decodes to nothing is refused as well.
        const auto decoded = QByteArray::fromBase64Encoding(data.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded || decoded.decoded.isEmpty())
            throw badRequest(QStringLiteral("\"data\" must be Base64"));
        // A stateless decoder judges this input alone, and hasError() catches invalid byte
        // sequences that would otherwise turn into replacement characters.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString text = utf8.decode(*decoded);
        if (utf8.hasError())
            throw badRequest(QStringLiteral("\"data\" must be UTF-8 text"));
        // The role check comes after the input checks, so a malformed body is answered as bad
        // input whatever the caller's role.
        requireCheckinRole(session);

        ScanTarget target;
        if (text.startsWith(QLatin1String("T:"))) {
            // The value-card code is looked up only among tickets of guests at events of the
            // caller's agency; the ticket's guest becomes the visitor.
            QSqlQuery q = m_db.run(QStringLiteral("SELECT t.id, t.guest_id FROM tickets t JOIN guests g ON g.id = t.guest_id"
                                                  " JOIN events e ON e.id = g.event_id"
                                                  " WHERE t.value_card_code = ? AND e.agency_id = ?"),
                                   {withoutQuery(text.mid(2)), session.agencyId});
            if (!q.next())
                throw notFound();
            target.ticketId = q.value(0).toString();
            target.visitorId = q.value(1).toString();
        } else if (text.startsWith(QLatin1String("ac:"))) {
            target.visitorId = attributeClientCard(withoutQuery(text.mid(3)), eventId, session);
        } else {
            target.visitorId = resolveScan(text, eventId, session);
        }
        const auto guest = GuestRecords::load(m_db, target.visitorId);
        if (!guest)
            throw notFound();
        JsonWriter answer;
        // The ticket id lets the answer point at the scanned value card; it is empty for other
        // scans.
        GuestRecords::writeGuestInfo(answer, *guest, GuestRecords::pendingAgreements(m_db, guest->id), target.ticketId);
        return HttpResponse::jsonText(answer.take());
    } catch (HttpError &e) {
        // Every refusal of the lookup carries a number the station can translate.
        if (!e.body.contains("errorNumber"))
            e.body["errorNumber"] = e.status;
        // Rethrows the same object, so an errorNumber added above goes with it; errors that
        // already set their own number keep it.
        throw;
    }
}

QString GuestServer::resolveScan(const QString &text, const QString &, const Session &session)
{
    QString code = withoutQuery(text).trimmed();
    // Addresses of guest pages and ticket downloads carry the visitor id in their path.
    static const QRegularExpression inPath(QStringLiteral("(?:visitor|checkin)/([A-Za-z0-9_-]+)"));
    if (code.contains(u'/')) {
        const auto m = inPath.match(code);
        if (m.hasMatch())
            code = m.captured(1);
    }
    if (code.isEmpty() || code.size() > 256)
        throw notFound();
    // Matches either the guest's code or its id, within the caller's agency only; the first row
    // found is taken.
    QSqlQuery q = m_db.run(QStringLiteral("SELECT g.id FROM guests g JOIN events e ON e.id = g.event_id"
                                          " WHERE (g.code = ? OR g.id = ?) AND e.agency_id = ?"),
                           {code, code, session.agencyId});
    if (!q.next())
        throw notFound();
    return q.value(0).toString();
}

// "quorvel;g1;0;0" looks up guest g1 of the agency for the holder's details; any other card text
// is looked up in client_cards. The card must be known before the event is checked, so an unknown
// card is 404 even without an event.
QString GuestServer::attributeClientCard(const QString &card, const QString &eventId, const Session &session)
{
    if (card.isEmpty() || card.size() > 256)
        throw notFound();
    QString first, last, email, company;
    // A card written by the station holds "quorvel;<visitor id>;0;0"; cards issued by
    // the agency carry their own number.
    const QStringList parts = card.split(u';');
    if (parts.size() >= 2 && parts[0] == QLatin1String("quorvel")) {
        QSqlQuery q = m_db.run(QStringLiteral("SELECT g.first_name, g.last_name, g.email, g.company FROM guests g"
                                              " JOIN events e ON e.id = g.event_id WHERE g.id = ? AND e.agency_id = ?"),
                               {parts[1], session.agencyId});
        if (!q.next())
            throw notFound();
        first = q.value(0).toString(); last = q.value(1).toString();
        email = q.value(2).toString(); company = q.value(3).toString();
    } else {
        QSqlQuery q = m_db.run(QStringLiteral("SELECT first_name, last_name, email, company FROM client_cards"
                                              " WHERE code = ? AND agency_id = ?"),
                               {card, session.agencyId});
        if (!q.next())
            throw notFound();
        first = q.value(0).toString(); last = q.value(1).toString();
        email = q.value(2).toString(); company = q.value(3).toString();
    }
    // The holder becomes a guest of a specific event, so the station must name one and it must
    // belong to the caller's agency.
    if (eventId.isEmpty())
        throw lookupError(409, 21, "NO_ATTRIBUTION_EVENT");
    if (m_db.scalar(QStringLiteral("SELECT 1 FROM events WHERE id = ? AND agency_id = ?"),
                    {eventId, session.agencyId}).isNull())
        throw lookupError(404, 22, "ATTRIBUTION_EVENT_NOT_FOUND");

    // The whole card text is the key. A second scan of the same card at the same event returns the
    // guest made by the first.
    const QVariant existing = m_db.scalar(QStringLiteral("SELECT id FROM guests WHERE event_id = ? AND client_card = ?"),
                                          {eventId, card});
    if (!existing.isNull())
        return existing.toString();

    // First visit of the card holder at this event: the card makes them a guest.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const QString id = Secrets::newId();
    // The guest and its single person row (idx 0) are written together. The new guest has no code,
    // a fresh check-in id, the status ADDED and the language 'de'.
    Transaction t(m_db);
    m_db.run(QStringLiteral("INSERT INTO guests(id, event_id, code, checkin_id, status, first_name, last_name, email,"
                            " company, language, client_card, created, modified, confirmed)"
                            " VALUES(?, ?, NULL, ?, 'ADDED', ?, ?, ?, ?, 'de', ?, ?, ?, ?)"),
             {id, eventId, Secrets::newId(), first, last, email, company, card, now, now, now});
    m_db.run(QStringLiteral("INSERT INTO persons(guest_id, idx) VALUES(?, 0)"), {id});
    t.commit();
    return id;
}

QString GuestServer::createLabel(const QString &visitorId, const QList<int> &persons)
{
    // Only the digest is stored, so the link can be checked later but not rebuilt from the table.
    // Persons {0, 2} are stored as "0,2", and the returned path carries the plain token.
    const QByteArray token = Secrets::newToken();
    QStringList list;
    for (int idx : persons)
        list << QString::number(idx);
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    m_db.run(QStringLiteral("INSERT INTO labels(digest, guest_id, persons, created, expires_at) VALUES(?, ?, ?, ?, ?)"),
             {QString::fromLatin1(Secrets::digest(token)), visitorId, list.join(u','), now, now + kLabelLifetimeMs});
    return QStringLiteral("proxy/api/public/labels/") + QString::fromLatin1(token);
}

// Ticket check-ins go to checkInTicket. Otherwise the guest is loaded, persons and agreements are
// read and validated, and the event state is checked for check-ins. All writes then happen in one
// transaction, and the counts in the answer are read back after the commit.
HttpResponse GuestServer::checkInOut(const HttpRequest &request, const Session &session, const QString &visitorId)
{
    const Json body = parseJsonObject(request.body);
    if (optText(body, "checkInType") == QLatin1String("TICKET"))
        return checkInTicket(body, session, visitorId);

    requireCheckinRole(session);
    requireVisitorInAccount(session, visitorId);
    auto guest = GuestRecords::load(m_db, visitorId);
    if (!guest)
        throw notFound();
    // Includes the main guest, so a guest with two escorts has personCount 3.
    const int personCount = int(guest->persons.size());

    const QList<PersonRef> checkins = readPersons(body, "checkinGuests", personCount);
    const QList<PersonRef> checkouts = readPersons(body, "checkoutGuests", personCount);
    const bool autoCheckout = optFlag(body, "autoCheckout", false);
    const bool printLabels = optFlag(body, "printLabels", false);
    optText(body, "origin");
    optText(body, "internalNote");
    const std::optional<qint64> checkinDate = optInteger(body, "checkinDate");
    const QString checkinId = optText(body, "checkinId");
    const QList<AgreementAnswer> answers = readAgreements(body);

    // A request must name at least one person to check in or out.
    if (checkins.isEmpty() && checkouts.isEmpty())
        throw apiError(400, "nothing_selected", "NOTHING_SELECTED", QStringLiteral("SCANNER.ERROR.NO_SELECTION"));
    QSet<int> seen;
    // The two lists are checked together: idx 1 in both checkinGuests and checkoutGuests is
    // refused like idx 1 twice in one list.
    for (const PersonRef &p : checkins + checkouts) {
        if (seen.contains(p.idx))
            throw badRequest(QStringLiteral("A person may appear only once in a request"));
        seen.insert(p.idx);
    }
    // A check-in id is optional, but when sent it must match the guest's, which keeps a station
    // from acting on a different guest than the one it scanned.
    if (!checkinId.isEmpty() && checkinId != guest->checkinId)
        throw apiError(409, "checkin_mismatch", "CHECKIN_ID_MISMATCH", QStringLiteral("SCANNER.ERROR.CHECKIN_ID_MISMATCH"));

    const QVariantList ev = m_db.firstRow(QStringLiteral("SELECT status, use_date, end_date FROM events WHERE id = ?"),
                                          {guest->eventId});
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // Event state matters only for entering; check-outs still go through for an inactive or closed
    // event.
    if (!checkins.isEmpty()) {
        if (ev.value(0).toString() != QLatin1String("OK"))
            throw apiError(409, "event_not_active", "EVENT_NOT_ACTIVE", QStringLiteral("SCANNER.ERROR.EVENT_NOT_ACTIVE"));
        // With use_date set, an event closes a week after its end date: ending at T, check-ins are
        // refused once now > T + 7 days.
        if (ev.value(1).toBool() && !ev.value(2).isNull() && ev.value(2).toLongLong() + 7 * kDayMs < now)
            throw apiError(409, "event_closed", "EVENT_CLOSED", QStringLiteral("SCANNER.ERROR.EVENT_CLOSED"));
        if (guest->status == QLatin1String("DECLINED"))
            throw apiError(409, "guest_declined", "GUEST_DECLINED", QStringLiteral("SCANNER.ERROR.GUEST_DECLINED"));
    }

    // Agreements: a required one must be signed before anybody of the party gets in.
    const QList<AgreementRow> pending = GuestRecords::pendingAgreements(m_db, visitorId);
    QHash<QString, AgreementAnswer> answerById;
    for (const AgreementAnswer &a : answers)
        answerById.insert(a.id, a);
    // Every answered agreement must be linked to this guest, pending or not; an unknown id refuses
    // the whole request before anything is written.
    for (const AgreementAnswer &a : answers) {
        if (m_db.scalar(QStringLiteral("SELECT 1 FROM guest_agreements WHERE guest_id = ? AND agreement_id = ?"),
                        {visitorId, a.id}).isNull())
            throw apiError(400, "unknown_agreement", "UNKNOWN_AGREEMENT", QStringLiteral("SCANNER.ERROR.UNKNOWN_AGREEMENT"));
    }
    // Only check-ins need the required agreements confirmed in this request. Optional agreements
    // may stay unanswered, and a pure check-out needs none.
    if (!checkins.isEmpty()) {
        for (const AgreementRow &a : pending) {
            if (a.appearance != QLatin1String("REQUIRED"))
                continue;
            auto it = answerById.constFind(a.id);
            if (it == answerById.constEnd())
                throw apiError(409, "agreements_missing", "AGREEMENTS_REQUIRED", QStringLiteral("SCANNER.ERROR.AGREEMENTS_REQUIRED"));
            if (!it->confirmed)
                throw apiError(409, "agreement_declined", "AGREEMENT_DECLINED",
                               QStringLiteral("SCANNER.ERROR.REQUIRED_AGREEMENT_DECLINED"));
        }
    }

    // The station's clock decides the time of the entry unless it is clearly wrong.
    const qint64 at = (checkinDate && qAbs(*checkinDate - now) <= kDayMs) ? *checkinDate : now;

    // Agreement answers, person rows, presence rows, the guest status and the label are all
    // written within this transaction before commit().
    Transaction t(m_db);
    for (const AgreementAnswer &a : answers) {
        // "status IS NULL" keeps an agreement's first answer; answering it again changes nothing.
        // A declined answer stores a null signature of byte-array type.
        m_db.run(QStringLiteral("UPDATE guest_agreements SET status = ?, signature = ?, answered_at = ?, answered_by = ?"
                                " WHERE guest_id = ? AND agreement_id = ? AND status IS NULL"),
                 {a.confirmed ? QStringLiteral("CONFIRMED") : QStringLiteral("DECLINED"),
                  a.signaturePng.isEmpty() ? QVariant(QMetaType(QMetaType::QByteArray)) : QVariant(a.signaturePng),
                  at, session.fullName, visitorId, a.id});
    }

    // Looks up a person of the guest loaded before the transaction; an index not found yields the
    // first row.
    auto personAt = [&](int idx) -> const PersonRow & {
        for (const PersonRow &p : guest->persons)
            if (p.idx == idx)
                return p;
        return guest->persons.first();
    };
    QList<int> enteredIdx, leftIdx;
    // Entering clears an earlier check-out and opens a new presence row, so each visit of a person
    // is kept separately.
    auto checkIn = [&](int idx) {
        m_db.run(QStringLiteral("UPDATE persons SET checked_in = 1, checkin_date = ?, checked_out = 0, checkout_date = NULL"
                                " WHERE guest_id = ? AND idx = ?"),
                 {at, visitorId, idx});
        m_db.run(QStringLiteral("INSERT INTO presence(guest_id, idx, checkin, checkin_user_id, checkin_user_name)"
                                " VALUES(?, ?, ?, ?, ?)"),
                 {visitorId, idx, at, session.userId, session.fullName});
        enteredIdx.append(idx);
    };
    // Closes only the open presence row. Its time is never earlier than the recorded check-in: at
    // = 1000 with checkinDate = 1500 stores 1500.
    auto checkOut = [&](int idx) {
        m_db.run(QStringLiteral("UPDATE persons SET checked_out = 1, checkout_date = ? WHERE guest_id = ? AND idx = ?"),
                 {at, visitorId, idx});
        m_db.run(QStringLiteral("UPDATE presence SET checkout = ?, checkout_user_id = ?, checkout_user_name = ?"
                                " WHERE guest_id = ? AND idx = ? AND checkout IS NULL"),
                 {qMax(at, personAt(idx).checkinDate.value_or(at)), session.userId, session.fullName, visitorId, idx});
        leftIdx.append(idx);
    };
    // Present with autoCheckout means the person leaves. Present without it means nothing happens.
    // Absent means the person enters.
    for (const PersonRef &p : checkins) {
        const bool present = personAt(p.idx).present();
        // Automatic check-out turns a check-in of somebody present into leaving.
        if (autoCheckout && present)
            checkOut(p.idx);
        else if (!present)
            checkIn(p.idx);
    }
    // Checking out somebody who is not present is skipped rather than refused.
    for (const PersonRef &p : checkouts) {
        if (personAt(p.idx).present())
            checkOut(p.idx);
    }
    // Only check-ins asked for gives already_checked_in. Only check-outs gives not_checked_in.
    // Both kinds asked for, with none taking effect, gives nothing_changed.
    if (enteredIdx.isEmpty() && leftIdx.isEmpty()) {
        if (checkouts.isEmpty())
            throw apiError(409, "already_checked_in", "ALREADY_CHECKED_IN", QStringLiteral("SCANNER.ERROR.GUEST_ALREADY_CHECKED_IN"));
        if (checkins.isEmpty())
            throw apiError(409, "not_checked_in", "NOT_CHECKED_IN", QStringLiteral("SCANNER.ERROR.GUEST_NOT_CHECKED_IN"));
        throw apiError(409, "nothing_changed", "NOTHING_CHANGED", QStringLiteral("SCANNER.ERROR.NOTHING_CHANGED"));
    }
    // Only the main guest entering moves the guest to APPEARED, and only from these four statuses;
    // DECLINED was refused earlier, and other statuses stay.
    if (enteredIdx.contains(0) && QStringList{"CONFIRMED", "OPEN", "ADDED", "INVITED"}.contains(guest->status))
        m_db.run(QStringLiteral("UPDATE guests SET status = 'APPEARED' WHERE id = ?"), {visitorId});
    // The modification time is the server's time, even when the entry itself used the station's
    // time.
    m_db.run(QStringLiteral("UPDATE guests SET modified = ? WHERE id = ?"), {now, visitorId});

    Json answer;
    answer["visitorId"] = toStd(visitorId);
    answer["checkinId"] = toStd(guest->checkinId);
    Json in = Json::array(), out = Json::array();
    for (int idx : std::as_const(enteredIdx))
        in.push_back(PersonRef{idx}.asJson());
    for (int idx : std::as_const(leftIdx))
        out.push_back(PersonRef{idx}.asJson());
    answer["checkedIn"] = in;
    answer["checkedOut"] = out;
    // A label covers only the persons who entered in this request, not those who left.
    if (printLabels && !enteredIdx.isEmpty()) {
        Json label;
        label["contentType"] = "application/pdf";
        label["defaultImagePath"] = toStd(createLabel(visitorId, enteredIdx));
        answer["labelAsset"] = label;
    } else {
        answer["labelAsset"] = nullptr;
    }
    // Committed before the reload, so checkinCount and checkoutCount include this request's
    // changes.
    t.commit();

    const auto updated = GuestRecords::load(m_db, visitorId);
    answer["checkinCount"] = updated ? updated->presentCount() : 0;
    answer["checkoutCount"] = updated ? updated->checkedOutCount() : 0;
    return HttpResponse::json(answer);
}

// A value-card check-in. The ticket must belong to the visitor and have uses left, and the event
// must be OK. Each use is counted and logged, brings the holder in if they are not present, and
// makes a new label for that holder.
HttpResponse GuestServer::checkInTicket(const Json &body, const Session &session, const QString &visitorId)
{
    const QString ticketId = optText(body, "ticketId");
    requireCheckinRole(session);
    requireVisitorInAccount(session, visitorId);
    const QVariantList q = m_db.firstRow(QStringLiteral("SELECT t.idx, t.max_checkins, t.checkin_count, e.status"
                                                       " FROM tickets t JOIN guests g ON g.id = t.guest_id"
                                                       " JOIN events e ON e.id = g.event_id"
                                                       " WHERE t.id = ? AND t.guest_id = ?"),
                                        {ticketId, visitorId});
    // An empty ticket id and a ticket of another guest get the same 404.
    if (ticketId.isEmpty() || q.isEmpty())
        throw apiError(404, "ticket_not_found", "TICKET_NOT_FOUND", QStringLiteral("SCANNER.ERROR.TICKET_NOT_FOUND"));
    const int idx = q.value(0).toInt();
    const int maxCheckins = q.value(1).toInt();
    const int used = q.value(2).toInt();
    if (q.value(3).toString() != QLatin1String("OK"))
        throw apiError(409, "event_not_active", "EVENT_NOT_ACTIVE", QStringLiteral("SCANNER.ERROR.EVENT_NOT_ACTIVE"));
    // With maxCheckins 3, used 3 is refused, while used 2 passes and the answer reports count 3
    // and status USED.
    if (used >= maxCheckins)
        throw apiError(409, "ticket_used_up", "TICKET_USED_UP", QStringLiteral("SCANNER.TICKET_ALREADY_SCANNED"));

    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    Transaction t(m_db);
    m_db.run(QStringLiteral("UPDATE tickets SET checkin_count = checkin_count + 1 WHERE id = ?"), {ticketId});
    m_db.run(QStringLiteral("INSERT INTO ticket_checkins(ticket_id, at, user_id, user_name) VALUES(?, ?, ?, ?)"),
             {ticketId, now, session.userId, session.fullName});
    // Using a ticket brings its holder in, if they are not in already.
    const QVariantList p = m_db.firstRow(QStringLiteral("SELECT checked_in, checked_out FROM persons WHERE guest_id = ? AND idx = ?"),
                                        {visitorId, idx});
    // Present means checked in and not checked out. Anyone else is brought in; a ticket without a
    // matching person row only counts the use.
    if (!p.isEmpty() && !(p.value(0).toBool() && !p.value(1).toBool())) {
        m_db.run(QStringLiteral("UPDATE persons SET checked_in = 1, checkin_date = ?, checked_out = 0, checkout_date = NULL"
                                " WHERE guest_id = ? AND idx = ?"),
                 {now, visitorId, idx});
        m_db.run(QStringLiteral("INSERT INTO presence(guest_id, idx, checkin, checkin_user_id, checkin_user_name)"
                                " VALUES(?, ?, ?, ?, ?)"),
                 {visitorId, idx, now, session.userId, session.fullName});
    }
    const QString label = createLabel(visitorId, {idx});
    // Lists the times of every use of this ticket, the new one included, in the order they were
    // recorded.
    QSqlQuery uses = m_db.run(QStringLiteral("SELECT at FROM ticket_checkins WHERE ticket_id = ? ORDER BY id"), {ticketId});
    Json checkins = Json::array();
    while (uses.next())
        checkins.push_back(uses.value(0).toLongLong());
    // Releases the query's result before the transaction is committed.
    uses.finish();
    t.commit();

    // Nothing in this answer may read "error": the station takes that word as a refusal.
    Json answer;
    answer["checkedIn"] = true;
    answer["checkins"] = checkins;
    // Derived from the count read before the update, so it equals the ticket's new checkin_count.
    answer["checkinCount"] = used + 1;
    answer["checkoutCount"] = 0;
    answer["maxCheckins"] = maxCheckins;
    answer["status"] = used + 1 >= maxCheckins ? "USED" : "VALID";
    answer["checkinTarget"] = "TICKET";
    answer["checkinUrl"] = toStd(QStringLiteral("checkin/") + visitorId);
    answer["labelAsset"] = toStd(label);
    return HttpResponse::json(answer);
}
