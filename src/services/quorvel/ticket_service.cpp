/*
 * Builds the download address of a visitor's ticket through the shared ApiService address builder,
 * and logs the request and the resulting address. Nothing is sent.
 */
#include "ticket_service.h"

#include "base/log_text.h"

TicketService::TicketService()
    : ApiService(QStringLiteral("TicketService"))
{
}

QCoro::Task<QString> TicketService::getIndividualTicketUrl(QString visitorId, DocumentPerson person)
{
    // The escort number is logged whatever the person's kind, so it also appears for the main
    // guest.
    log(QStringLiteral("getIndividualTicketUrl(): visitorId: %1, mainGuest: %2, escort: %3, escortNumber: %4")
            .arg(logValue(visitorId), boolText(person.kind == DocumentPerson::Kind::mainGuest), boolText(person.kind == DocumentPerson::Kind::escort))
            .arg(person.escortNumber));
    // The "/invitation" suffix comes after the visitor id, and the person chooses the query, as
    // the header describes.
    const QString url = co_await partyDocumentAddress(QStringLiteral("proxy/api/download/visitor/"), visitorId, QStringLiteral("/invitation"), person);
    log(QStringLiteral("getIndividualTicketUrl(): ") + logValue(url));
    co_return url;
}
