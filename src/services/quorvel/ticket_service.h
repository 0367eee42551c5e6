#pragma once

#include "services/quorvel/api_service.h"

// Addresses of ticket documents. Sends nothing itself.
class TicketService : public ApiService
{
public:
    TicketService();

    // The download address of a person's ticket: "?type=main" for the main guest (wins when
    // both flags are set), "?type=escort&escort=<n>" for an escort, no query otherwise.
    QCoro::Task<QString> getIndividualTicketUrl(QString visitorId, bool isMainGuest, bool isEscort, qint64 escortNumber);
};
