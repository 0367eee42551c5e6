#pragma once

#include "entities/checkin/check_in_out_event.h"
#include "entities/quorvel/agreement/agreement.h"
#include "entities/quorvel/ticket/ticket.h"
#include "base/codecs.h"

#include <QList>
#include <QString>
#include <optional>

// One escort of a guest. Its position in the guest's "escortPersons" identifies it in requests.
struct EscortInfo
{
    std::optional<Ticket> ticket;
    // JSON strings among these are skipped, not failed: the server sends them for escorts.
    std::optional<QList<Ticket>> additionalTickets;
    std::optional<qint64> number;
    std::optional<QString> firstName;
    std::optional<QString> lastName;
    // Any JSON value; must be an integer (milliseconds) when the guest list is built.
    std::optional<Json> birthday;
    std::optional<bool> checkedIn;
    std::optional<bool> checkedOut;
    std::optional<QList<CheckInOutEvent>> presentDates;

    // Read from text (a guest search answer); an escort inside a Json tree (the scan lookup) is
    // read the same way.
    static EscortInfo read(JsonReader &reader);
    static EscortInfo fromJson(const Json &json);
    // First and last name joined by a blank and trimmed (absent parts as empty text).
    QString fullName() const;
    // The ticket followed by the additional tickets.
    QList<Ticket> allTickets() const;
};

// The guest a scan resolved, as the server describes it.
struct GuestInfo
{
    // Sent back with every check-in request of this scan.
    std::optional<QString> checkinId;
    std::optional<QString> visitorId;
    std::optional<QString> firstName;
    std::optional<QString> lastName;
    std::optional<QString> position;
    std::optional<QString> company;
    std::optional<qint64> age;
    std::optional<QString> email;
    // Milliseconds since 1970-01-01.
    std::optional<qint64> birthday;
    std::optional<bool> vip;
    // Any JSON value; used as text (key spelled as the server spells it).
    std::optional<Json> calucatedLanguage;
    std::optional<QString> internalNote;
    std::optional<QString> eventInternalNote;
    // Party size, main guest included.
    std::optional<qint64> visitorCount;
    std::optional<qint64> checkinCount;
    std::optional<qint64> checkoutCount;
    std::optional<bool> mainGuestCheckedIn;
    std::optional<bool> mainGuestCheckedOut;
    std::optional<QList<CheckInOutEvent>> mainGuestPresentDates;
    std::optional<QList<EscortInfo>> escortPersons;
    std::optional<Ticket> ticket;
    std::optional<QList<Ticket>> additionalTickets;
    std::optional<QList<Agreement>> agreements;

    static GuestInfo fromJson(const Json &json);
    // The name the screens show: first and last name as for an escort, or the e-mail address
    // when both are empty, or the empty text.
    QString displayName() const;
    // The ticket followed by the additional tickets; escorts' tickets are not included.
    QList<Ticket> allTickets() const;
    // Several lines for the log.
    QString toFormattedString() const;
};
