// The event list of the current account and the guest search of one event.
#include "guest_records.h"
#include "guest_server.h"

#include <QDateTime>
#include <QRegularExpression>

namespace {

// The page number counts from 0, and the row offset is page × perPage.
struct Paging
{
    int page = 0;
    int perPage = 50;
};

// "paging": {"page": n, "perPage": n}; absent means the first page of 50.
Paging readPaging(const Json &body)
{
    Paging p;
    // Keys that are absent keep the defaults above.
    const Json *paging = member(body, "paging");
    if (!paging)
        return p;
    if (!paging->is_object())
        throw badRequest(QStringLiteral("\"paging\" must be an object"));
    if (auto perPage = optInteger(*paging, "perPage")) {
        if (*perPage < 1 || *perPage > 9999)
            throw badRequest(QStringLiteral("\"perPage\" must lie between 1 and 9999"));
        p.perPage = int(*perPage);
    }
    if (auto page = optInteger(*paging, "page")) {
        // Callers compute the offset in 64 bits: page 1000000 × perPage 9999 is about 10^10,
        // beyond int.
        if (*page < 0 || *page > 1000000)
            throw badRequest(QStringLiteral("\"page\" must not be negative"));
        p.page = int(*page);
    }
    return p;
}

QString likeEscaped(const QString &term)
{
    QString s = term;
    // Backslashes are doubled first, so the escapes added by the next two replacements are not
    // doubled again. Example: 50%_a becomes %50\%\_a%, a substring match under ESCAPE '\'.
    s.replace(u'\\', QStringLiteral("\\\\"));
    s.replace(u'%', QStringLiteral("\\%"));
    s.replace(u'_', QStringLiteral("\\_"));
    return u'%' + s + u'%';
}

} // namespace

// Sessions without an agency, and those with the agency-guest role, get a 403 that also carries
// errorNumber.
void GuestServer::requireCheckinRole(const Session &session)
{
    // Guests of an agency have accounts too, but they run no check-in.
    if (session.agencyId.isEmpty() || session.role == QLatin1String("HM_TALVEN_VISITOR_GUEST")) {
        HttpError e = apiError(403, "access_denied", "FORBIDDEN", QStringLiteral("SCANNER.ERROR.403"));
        e.body["errorNumber"] = 403;
        throw e;
    }
}

HttpResponse GuestServer::searchEvents(const HttpRequest &request, const Session &session, Database &db) const
{
    // The body is parsed and the paging checked before the role check, so a malformed body answers
    // 400 even for a session that would be refused.
    const Json body = parseJsonObject(request.body);
    const Paging paging = readPaging(body);
    const bool onlyAccountCheckin = optFlag(body, "onlyAccountCheckin", false);
    requireCheckinRole(session);

    // Uses the same filter as the page query. Binding the flag as 0 makes the account_checkin
    // condition true for every row.
    const qint64 total = db.scalar(QStringLiteral("SELECT COUNT(*) FROM events WHERE agency_id = ?"
                                                    " AND (? = 0 OR account_checkin = 1)"),
                                     {session.agencyId, onlyAccountCheckin ? 1 : 0})
                             .toLongLong();
    // IS NULL sorts dated events first, because false orders before true, then by date and then by
    // name. The check-in count counts persons checked in and not checked out.
    QSqlQuery q = db.run(
        QStringLiteral("SELECT e.id, e.display_name, e.internal_name, e.sort_order, e.status, e.event_type,"
                       " e.visibility, e.max_visitor, e.use_date, e.start_date, e.end_date,"
                       " (SELECT COUNT(*) FROM guests g WHERE g.event_id = e.id),"
                       " (SELECT COUNT(*) FROM persons p JOIN guests g ON g.id = p.guest_id"
                       "   WHERE g.event_id = e.id AND p.checked_in = 1 AND p.checked_out = 0),"
                       " e.location"
                       " FROM events e WHERE e.agency_id = ? AND (? = 0 OR e.account_checkin = 1)"
                       " ORDER BY e.start_date IS NULL, e.start_date, e.display_name LIMIT ? OFFSET ?"),
        {session.agencyId, onlyAccountCheckin ? 1 : 0, paging.perPage, qint64(paging.page) * paging.perPage});
    Json items = Json::array();
    while (q.next()) {
        const bool useDate = q.value(8).toBool();
        auto dateOrNull = [&](int col) { return q.value(col).isNull() ? Json(nullptr) : Json(q.value(col).toLongLong()); };
        Json e;
        e["id"] = toStd(q.value(0).toString());
        e["displayName"] = textOrNull(q.value(1).toString());
        e["internalName"] = textOrNull(q.value(2).toString());
        e["sortOrder"] = textOrNull(q.value(3).toString());
        e["status"] = toStd(q.value(4).toString());
        e["eventType"] = textOrNull(q.value(5).toString());
        e["isPayedEvent"] = false;
        e["visibility"] = toStd(q.value(6).toString());
        e["maxVisitor"] = q.value(7).isNull() ? Json(nullptr) : Json(q.value(7).toLongLong());
        e["useDate"] = useDate;
        // Dates are only returned when use_date is set. registrationUntil repeats the start date
        // column.
        e["startDate"] = useDate ? dateOrNull(9) : Json(nullptr);
        e["endDate"] = useDate ? dateOrNull(10) : Json(nullptr);
        e["registrationUntil"] = useDate ? dateOrNull(9) : Json(nullptr);
        e["registrationFrom"] = nullptr;
        e["deletetionDate"] = nullptr;
        // The location column decides both useLocation and address.
        e["useLocation"] = !q.value(13).toString().isEmpty();
        Json statistic;
        statistic["visitorCount"] = q.value(11).toLongLong();
        statistic["checkinCount"] = q.value(12).toLongLong();
        e["statistic"] = statistic;
        e["address"] = q.value(13).toString().isEmpty() ? Json(nullptr) : Json(toStd(q.value(13).toString()));
        e["image"] = nullptr;
        e["seatingplan"] = nullptr;
        items.push_back(e);
    }
    Json answer;
    answer["items"] = items;
    answer["total"] = total;
    answer["page"] = paging.page;
    answer["perPage"] = paging.perPage;
    return HttpResponse::json(answer);
}

HttpResponse GuestServer::searchVisitors(const HttpRequest &request, const Session &session, const QString &eventId,
                                         Database &db) const
{
    const Json body = parseJsonObject(request.body);
    const Paging paging = readPaging(body);
    const QString name = optText(body, "name");
    // Together with the eight-word cap below, this bounds how many LIKE clauses a search adds.
    if (name.size() > 200)
        throw badRequest(QStringLiteral("\"name\" is too long"));
    QStringList statuses;
    if (const Json *status = member(body, "status")) {
        if (!status->is_array())
            throw badRequest(QStringLiteral("\"status\" must be a list of texts"));
        for (const Json &s : *status) {
            if (!s.is_string())
                throw badRequest(QStringLiteral("\"status\" must be a list of texts"));
            statuses.append(fromStd(s.get<std::string>()));
        }
    }
    requireCheckinRole(session);
    // The event must belong to the session's agency; otherwise it answers as not found.
    if (db.scalar(QStringLiteral("SELECT 1 FROM events WHERE id = ? AND agency_id = ?"),
                    {eventId, session.agencyId}).isNull()) {
        throw apiError(404, "not_found", "EVENT_NOT_FOUND", QStringLiteral("SEARCH.NO_GUEST_FOUND"));
    }

    // Every word of the search text has to occur in the first name, the last name,
    // the e-mail address or the company.
    QString where = QStringLiteral("g.event_id = ?");
    QVariantList binds{eventId};
    // An empty status list adds AND 0 and matches nothing, while a missing status key leaves the
    // status unfiltered.
    if (member(body, "status")) {
        if (statuses.isEmpty()) {
            where += QStringLiteral(" AND 0");
        } else {
            QStringList marks;
            for (const QString &s : std::as_const(statuses)) {
                // One placeholder per status, so where holds only fixed text and every value goes
                // through binds.
                marks << QStringLiteral("?");
                binds << s;
            }
            where += QStringLiteral(" AND g.status IN (%1)").arg(marks.join(QStringLiteral(", ")));
        }
    }
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    // Only the first eight words count. Example: "Anna  Berg" gives two words, which means ten
    // pattern binds after the event id.
    const QStringList words = name.split(blanks, Qt::SkipEmptyParts).mid(0, 8);
    for (const QString &word : words) {
        where += QStringLiteral(" AND (g.first_name LIKE ? ESCAPE '\\' OR g.last_name LIKE ? ESCAPE '\\'"
                                " OR g.email LIKE ? ESCAPE '\\' OR g.company LIKE ? ESCAPE '\\'"
                                " OR (g.first_name || ' ' || g.last_name) LIKE ? ESCAPE '\\')");
        const QString pattern = likeEscaped(word);
        binds << pattern << pattern << pattern << pattern << pattern;
    }
    // The count and the page use the same where and binds, so total matches the rows that paging
    // walks through.
    const qint64 total = db.scalar(QStringLiteral("SELECT COUNT(*) FROM guests g WHERE ") + where, binds).toLongLong();
    JsonWriter answer;
    answer.beginObject();
    answer.key("items").beginArray();
    for (const GuestRow &g : GuestRecords::loadSearchPage(db, where, binds, paging.perPage, qint64(paging.page) * paging.perPage))
        GuestRecords::writeSearchEntry(answer, g);
    answer.endArray();
    answer.key("total").value(total);
    answer.key("page").value(paging.page);
    answer.key("perPage").value(paging.perPage);
    answer.endObject();
    return HttpResponse::jsonText(answer.take());
}
