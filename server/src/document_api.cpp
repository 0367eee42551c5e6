// Name tags and tickets as PDF, and the public label address of a check-in answer.
#include "documents.h"
#include "guest_records.h"
#include "guest_server.h"
#include "secrets.h"

#include <QDateTime>

namespace {

// An unknown event gives an empty EventInfo. start is only filled when use_date is set, and
// otherwise stays 0, which the documents treat as having no date.
EventInfo eventOf(Database &db, const QString &eventId)
{
    EventInfo info;
    QSqlQuery q = db.run(QStringLiteral("SELECT display_name, location, use_date, start_date FROM events WHERE id = ?"),
                         {eventId});
    if (q.next()) {
        info.name = q.value(0).toString();
        info.location = q.value(1).toString();
        info.start = q.value(2).toBool() ? q.value(3).toLongLong() : 0;
    }
    return info;
}

} // namespace

QList<int> GuestServer::personsFromQuery(const HttpRequest &request, const QString &visitorId)
{
    // Person 0 is the main guest and 1..count-1 are the escorts.
    const int count = m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM persons WHERE guest_id = ?"), {visitorId}).toInt();
    const QString type = request.query.queryItemValue(QStringLiteral("type"));
    if (type.isEmpty()) {
        QList<int> all;
        // With no type, every person is returned; a guest with no persons rows gets an empty list.
        for (int i = 0; i < count; ++i)
            all << i;
        return all;
    }
    // main gives {0} without checking that the guest has any persons.
    if (type == QLatin1String("main"))
        return {0};
    if (type == QLatin1String("escort")) {
        bool ok = false;
        const int n = request.query.queryItemValue(QStringLiteral("escort")).toInt(&ok);
        if (!ok)
            throw badRequest(QStringLiteral("\"escort\" must be a number"));
        // Escort numbers start at 0. With count 3, escort=1 gives index 2, and escort=2 fails
        // because 2 >= count-1.
        if (n < 0 || n >= count - 1)
            throw apiError(404, "not_found", "ESCORT_NOT_FOUND", QStringLiteral("SCANNER.ERROR.NO_EXPLICIT_GUEST_IN_URL"));
        return {n + 1};
    }
    throw badRequest(QStringLiteral("\"type\" is main or escort"));
}

HttpResponse GuestServer::nameTags(const HttpRequest &request, const Session &session, const QString &visitorId)
{
    // The role and account checks run before anything about the guest is read.
    requireCheckinRole(session);
    requireVisitorInAccount(session, visitorId);
    const QList<int> persons = personsFromQuery(request, visitorId);
    const auto guest = GuestRecords::load(m_db, visitorId);
    return HttpResponse::pdf(Documents::nameTags(*guest, eventOf(m_db, guest->eventId), persons),
                             QStringLiteral("nametags-%1.pdf").arg(visitorId));
}

HttpResponse GuestServer::tickets(const HttpRequest &request, const Session &session, const QString &visitorId)
{
    requireCheckinRole(session);
    requireVisitorInAccount(session, visitorId);
    const QList<int> persons = personsFromQuery(request, visitorId);
    const auto guest = GuestRecords::load(m_db, visitorId);
    return HttpResponse::pdf(Documents::tickets(*guest, eventOf(m_db, guest->eventId), persons),
                             QStringLiteral("tickets-%1.pdf").arg(visitorId));
}

HttpResponse GuestServer::publicLabel(const QString &labelId)
{
    QSqlQuery q = m_db.run(QStringLiteral("SELECT guest_id, persons, expires_at FROM labels WHERE digest = ?"),
                           {QString::fromLatin1(Secrets::digest(labelId.toLatin1()))});
    // expires_at is in milliseconds. A label expiring exactly now already counts as gone, and it
    // answers the same 404 as an unknown one.
    if (!q.next() || q.value(2).toLongLong() <= QDateTime::currentMSecsSinceEpoch()) {
        // An address opened without sign-in answers like a web page, so nothing that
        // fetches it mistakes the refusal for a document.
        return HttpResponse::html(QStringLiteral("<!doctype html><html><head><title>Nicht gefunden</title></head>"
                                                 "<body><p>Dieses Namensschild gibt es nicht (mehr).</p></body></html>"),
                                  404);
    }
    const QString visitorId = q.value(0).toString();
    QList<int> persons;
    // persons holds comma-separated indexes; empty parts are skipped, and a part that is not a
    // number becomes 0 through toInt.
    for (const QString &s : q.value(1).toString().split(u',', Qt::SkipEmptyParts))
        persons << s.toInt();
    const auto guest = GuestRecords::load(m_db, visitorId);
    if (!guest)
        return HttpResponse::html(QStringLiteral("<!doctype html><html><body></body></html>"), 404);
    return HttpResponse::pdf(Documents::nameTags(*guest, eventOf(m_db, guest->eventId), persons),
                             QStringLiteral("label.pdf"));
}
