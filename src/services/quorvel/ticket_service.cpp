#include "ticket_service.h"

#include "services/quorvel/check_in_api_service.h"

TicketService::TicketService()
    : ApiService(QStringLiteral("TicketService"))
{
}

QCoro::Task<QString> TicketService::getIndividualTicketUrl(QString visitorId, bool isMainGuest, bool isEscort, qint64 escortNumber)
{
    log(QStringLiteral("getIndividualTicketUrl(): visitorId: %1, mainGuest: %2, escort: %3, escortNumber: %4")
            .arg(visitorId, isMainGuest ? QStringLiteral("true") : QStringLiteral("false"),
                 isEscort ? QStringLiteral("true") : QStringLiteral("false"))
            .arg(escortNumber));
    QString url = co_await serverAddress(QStringLiteral("proxy/api/download/visitor/") + pathSegment(visitorId) + QStringLiteral("/invitation"));
    if (isMainGuest)
        url += QStringLiteral("?type=main");
    else if (isEscort)
        url += QStringLiteral("?type=escort&escort=") + QString::number(escortNumber);
    log(QStringLiteral("getIndividualTicketUrl(): ") + url);
    co_return url;
}
