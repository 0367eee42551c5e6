#pragma once

#include "entities/quorvel/guest/guest.h"
#include "services/quorvel/api_service.h"

#include <QList>

// Guest search on the server.
class GuestService : public ApiService
{
public:
    GuestService();

    // The event's guests matching the text, in the server's order. The status is not examined:
    // any answer that is not an object with an "items" list fails (FormatException or
    // TypeError), so an error answer never looks like "no guests".
    QCoro::Task<QList<Guest>> searchGuests(QString eventId, QString searchText);
};
