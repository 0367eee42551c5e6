#pragma once

#include "services/quorvel/api_service.h"

// Addresses of ticket documents. Sends nothing itself.
class TicketService : public ApiService
{
public:
    TicketService();

    // The download address of a person's ticket: "?type=main" for the main guest,
    // "?type=escort&escort=<n>" for an escort, no query for the whole party.
    QCoro::Task<QString> getIndividualTicketUrl(QString visitorId, DocumentPerson person);
};
