#include "ticket_service.h"

TicketService::TicketService()
    : ApiService(QStringLiteral("TicketService"))
{
}

QCoro::Task<QString> TicketService::getIndividualTicketUrl(QString visitorId, bool isMainGuest, bool isEscort, qint64 escortNumber)
{
    log(QStringLiteral("getIndividualTicketUrl(): visitorId: %1, mainGuest: %2, escort: %3, escortNumber: %4")
            .arg(visitorId, boolText(isMainGuest), boolText(isEscort))
            .arg(escortNumber));
    const DocumentPerson person{.mainGuest = isMainGuest, .escort = isEscort, .escortNumber = escortNumber};
    const QString url = co_await partyDocumentAddress(QStringLiteral("proxy/api/download/visitor/"), visitorId, QStringLiteral("/invitation"), person);
    log(QStringLiteral("getIndividualTicketUrl(): ") + url);
    co_return url;
}
