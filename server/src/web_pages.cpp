// The few web pages the station opens in a browser or a web view.
#include "guest_records.h"
#include "guest_server.h"
#include "sample_data.h"

namespace {

QString page(const QString &title, const QString &body)
{
    return QStringLiteral("<!doctype html><html lang=\"de\"><head><meta charset=\"utf-8\">"
                          "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
                          "<title>%1</title><style>body{font-family:Roboto,sans-serif;margin:0;color:#222}"
                          "header{background:#00C853;color:#fff;padding:16px 24px;font-size:20px}"
                          "main{padding:24px;max-width:640px}td{padding:4px 12px 4px 0}</style></head>"
                          "<body><header>%1</header><main>%2</main></body></html>")
        .arg(title.toHtmlEscaped(), body);
}

} // namespace

HttpResponse GuestServer::homePage()
{
    return HttpResponse::html(page(QStringLiteral("Quorvel"),
                                   QStringLiteral("<p>Referenzserver für Quorvel Check-in.</p>")));
}

HttpResponse GuestServer::passwordPage()
{
    return HttpResponse::html(page(QStringLiteral("Passwort vergessen"),
                                   QStringLiteral("<p>Auf diesem Referenzserver setzt die Verwaltung Passwörter zurück. "
                                                  "Bitte wenden Sie sich an Ihre Agentur.</p>")));
}

HttpResponse GuestServer::guestPage(const QString &visitorId)
{
    // The visitor id works like the personal link of an invitation: whoever has it may
    // see the party and its check-in state, nothing more. That needs an id nobody can guess;
    // ids that older data derived from the code do not open the page (--reset makes new ones).
    const auto guest = GuestRecords::load(m_db, visitorId);
    if (!guest || SampleData::idFollowsFromCode(guest->id, guest->code))
        return HttpResponse::html(page(QStringLiteral("Nicht gefunden"), QStringLiteral("<p>Diesen Gast gibt es nicht.</p>")), 404);
    const QString event = m_db.scalar(QStringLiteral("SELECT display_name FROM events WHERE id = ?"), {guest->eventId}).toString();
    QString rows;
    for (const PersonRow &p : guest->persons) {
        rows += QStringLiteral("<tr><td>%1</td><td>%2</td></tr>")
                    .arg(guest->personName(p.idx).toHtmlEscaped(),
                         p.present() ? QStringLiteral("eingecheckt")
                                     : (p.checkedOut ? QStringLiteral("ausgecheckt") : QStringLiteral("nicht eingecheckt")));
    }
    return HttpResponse::html(page(event, QStringLiteral("<h2>%1</h2><p>Status: %2</p><table>%3</table>")
                                              .arg(guest->displayName().toHtmlEscaped(), guest->status.toHtmlEscaped(), rows)));
}
