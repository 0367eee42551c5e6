#pragma once

#include "entities/checkin/check_in_records.h"
#include "entities/quorvel/agreement/agreement.h"
#include "entities/quorvel/guest/guest_info.h"
#include "entities/quorvel/ticket/ticket.h"
#include "platform/http_client.h"
#include "services/local/logging_service.h"

#include <QList>
#include <optional>

class CheckInApiService;
class ClientCardModel;

using GuestList = QList<GuestListElement>;
using AgreementResults = std::optional<QList<AgreementResult>>;

// How a party is checked in and out: the guest lookup, the guest list, which persons go into
// a request, refusals of requests that would change nobody, and reading the server's answers.
// Failures raised here are StationException with a message for the user (translation keys are
// translated when raised); transport, decoding and type errors pass through as they are. The
// guest list passed in is only read.
class CheckInService : private Loggable
{
public:
    CheckInService();

    QCoro::Task<GuestInfo> getGuestInfoFromQrData(QString qrData);
    // The main guest first, then the escorts in the record's order; nobody selected.
    GuestList getGuestList(const GuestInfo &guestInfo) const;
    bool isEscortCheckedIn(const EscortInfo &escort) const;
    // "dd.MM.yyyy" in local time; empty for no value.
    static QString formatDate(std::optional<qint64> millisecondsSinceEpoch);

    CheckInOutList buildCheckInAndOutLists(const GuestList &guestList, bool checkIn, bool checkOut, bool mainOnly, bool force) const;
    CheckInOutList buildSelectedCheckInLists(const GuestList &guestList) const;
    CheckInOutList buildSelectedCheckOutLists(const GuestList &guestList) const;
    CheckInOutList buildSelectedAutoCheckOutLists(const GuestList &guestList) const;

    // Each returns the server path of the label to print, or the empty text.
    QCoro::Task<QString> checkInGuests(GuestList guestList, bool checkIn, bool checkOut, bool mainOnly, QString visitorId,
                                       AgreementResults agreements, std::optional<QString> checkinId);
    QCoro::Task<QString> autoCheckOut(GuestList guestList, bool mainOnly, QString visitorId, AgreementResults agreements,
                                      std::optional<QString> checkinId);
    QCoro::Task<QString> checkInSelectedGuests(GuestList guestList, QString visitorId, AgreementResults agreements,
                                               std::optional<QString> checkinId);
    QCoro::Task<QString> checkOutSelectedGuests(GuestList guestList, QString visitorId, AgreementResults agreements,
                                                std::optional<QString> checkinId);
    QCoro::Task<QString> autoCheckOutSelectedGuests(GuestList guestList, QString visitorId, AgreementResults agreements,
                                                    std::optional<QString> checkinId);
    QCoro::Task<QString> checkInOutList(CheckInOutList list, QString visitorId, bool autoCheckout, AgreementResults agreements,
                                        std::optional<QString> checkinId);

    QCoro::Task<TicketCheckinResponse> checkinTicket(QString visitorId, QString ticketId);

private:
    void logResponse(const QString &operation, const HttpResponse &response) const;
    static QString translate(const QString &key);

    CheckInApiService &_api;
    ClientCardModel &_clientCard;
};
