#include "ticket_service.h"

TicketService::TicketService()
    : Loggable(QStringLiteral("TicketService"))
{
}
