#pragma once

#include "entities/checkin/check_in_records.h"
#include "entities/quorvel/agreement/agreement.h"
#include "entities/quorvel/guest/guest_info.h"
#include "entities/quorvel/ticket/ticket.h"
#include "services/quorvel/guest_lookup.h"
#include "platform/http_client.h"
#include "services/local/logging_service.h"

#include <QList>
#include <optional>

class CheckInApiService;
class ClientCardEventSource;
class LocalizationService;

using GuestList = QList<GuestListElement>;
using AgreementResults = std::optional<QList<AgreementResult>>;

// Which way a request moves the persons it looks at.
enum class CheckDirection { checkIn, checkOut, both };

// Whom of a party a request looks at.
enum class GuestScope { wholeParty, mainGuestOnly };

// How the persons of a party are sorted into a request: each person in scope goes into the
// check-in list when checking in and (not checked in, or force), otherwise into the check-out
// list when checked in and checking out, otherwise nowhere.
struct CheckInOptions
{
    CheckDirection direction = CheckDirection::checkIn;
    GuestScope scope = GuestScope::wholeParty;
    // Sends those already checked in for check-in again.
    bool force = false;
};

// Whether the server checks out by itself whom it finds checked in (the automatic check-out), or
// only the persons the request lists for check-out.
enum class CheckOutMode { listed, automatic };

// How a party is checked in and out: the guest lookup, the guest list, which persons go into
// a request, refusals of requests that would change nobody, and reading the server's answers.
// Failures raised here are StationException with a message for the user (translation keys are
// translated when raised); transport, decoding and type errors pass through as they are. The
// guest list passed in is only read.
class CheckInService : public GuestLookup, private Loggable
{
public:
    CheckInService();

    QCoro::Task<GuestInfo> getGuestInfoFromQrData(QString qrData) override;
    // The main guest first, then the escorts in the record's order; nobody selected. The first
    // escorts are logged one line each, the rest of a large party in one line.
    GuestList getGuestList(const GuestInfo &guestInfo) const;
    bool isEscortCheckedIn(const EscortInfo &escort) const;
    // How many escorts of a party get a line of their own.
    static constexpr int escortsLoggedOneByOne = 20;
    // "dd.MM.yyyy" in local time; empty for no value.
    static QString formatDate(std::optional<qint64> millisecondsSinceEpoch);

    // The persons in scope, main guest first.
    CheckInOutList buildCheckInAndOutLists(const GuestList &guestList, CheckInOptions options) const;
    // The same rule for the selected persons in scope only.
    CheckInOutList buildSelectedLists(const GuestList &guestList, CheckInOptions options) const;

    // Each returns the server path of the label to print, or the empty text, and refuses (sending
    // nothing) a request that would move nobody the way asked.
    QCoro::Task<QString> checkInGuests(GuestList guestList, CheckInOptions options, QString visitorId, AgreementResults agreements,
                                       std::optional<QString> checkinId);
    // Everybody in scope is sent for check-in again; the server's automatic check-out does the rest.
    QCoro::Task<QString> autoCheckOut(GuestList guestList, GuestScope scope, QString visitorId, AgreementResults agreements,
                                      std::optional<QString> checkinId);
    QCoro::Task<QString> checkInSelectedGuests(GuestList guestList, QString visitorId, AgreementResults agreements,
                                               std::optional<QString> checkinId);
    QCoro::Task<QString> checkOutSelectedGuests(GuestList guestList, QString visitorId, AgreementResults agreements,
                                                std::optional<QString> checkinId);
    QCoro::Task<QString> autoCheckOutSelectedGuests(GuestList guestList, QString visitorId, AgreementResults agreements,
                                                    std::optional<QString> checkinId);
    QCoro::Task<QString> checkInOutList(CheckInOutList list, QString visitorId, CheckOutMode checkOut, AgreementResults agreements,
                                        std::optional<QString> checkinId);

    QCoro::Task<TicketCheckinResponse> checkinTicket(QString visitorId, QString ticketId);

private:
    // One of the selected-persons operations: its name in the log, how it sorts, how the server
    // checks out, and the translation key of its refusal.
    struct SelectedAction
    {
        QString operation;
        CheckInOptions options;
        CheckOutMode checkOut;
        QString refusalKey;
    };
    QCoro::Task<QString> checkInOutSelected(SelectedAction action, GuestList guestList, QString visitorId, AgreementResults agreements,
                                            std::optional<QString> checkinId);
    // Logs errorLine (when given) and fails when the answer mentions an invalid token.
    void failOnInvalidToken(const HttpResponse &response, const QString &errorLine = {}) const;
    void logResponse(const QString &operation, const HttpResponse &response) const;
    QString translate(const QString &key) const;

    CheckInApiService &_api;
    ClientCardEventSource &_clientCard;
    LocalizationService &_localization;
};
