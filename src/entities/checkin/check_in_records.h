#pragma once

#include "entities/checkin/check_in_out_event.h"
#include "entities/quorvel/ticket/ticket.h"
#include "base/codecs.h"

#include <QList>
#include <QString>
#include <optional>

// One person of a guest's party. In a party's list the main guest comes first, then the
// escorts in the server's order; the position is the person's identity in requests
// (position i >= 1 is escort i - 1).
struct GuestListElement
{
    QString name;
    QString email;
    QString company;
    QString position;
    QString age;
    // "dd.MM.yyyy" or empty.
    QString birthday;
    QString language;
    // Checked in and not checked out since.
    bool checkedIn = false;
    bool isEscort = false;
    // The server's escort "number" plus one; for display only, requests use the position.
    std::optional<qint64> escortNumber;
    int presenceCount = 0;
    std::optional<QList<CheckInOutEvent>> presentDates;
    // The only field that changes after construction: marks the persons a selected-persons
    // operation acts on.
    bool selected = false;
    QList<Ticket> tickets;
    std::optional<Seat> seat;
};

// One person in a check-in request: the main guest, or an escort by position (from 0).
struct CheckInOutGuest
{
    bool mainGuest = false;
    std::optional<bool> escortPerson;
    std::optional<qint64> escortPersonNumber;

    static CheckInOutGuest main() { return {true, std::nullopt, std::nullopt}; }
    static CheckInOutGuest escort(qint64 position) { return {false, true, position}; }

    // {"mainGuest", "escortPerson", "escortPersonNumber"} in this order; absent values as null.
    Json toJson() const;
    bool operator==(const CheckInOutGuest &) const = default;
};

// The persons one request checks in and out.
struct CheckInOutList
{
    QList<CheckInOutGuest> checkinGuests;
    QList<CheckInOutGuest> checkoutGuests;

    bool canCheckIn() const { return !checkinGuests.isEmpty(); }
    bool canCheckOut() const { return !checkoutGuests.isEmpty(); }
    bool canCheckInOrOut() const { return canCheckIn() || canCheckOut(); }
};

// The person a scanned code names: the main guest unless isEscort.
struct ExplicitGuest
{
    bool isEscort = false;
    // Position in the guest's escort list, from 0; not checked against the party here.
    std::optional<qint64> escortNr;

    bool operator==(const ExplicitGuest &) const = default;
};

// Corners of the screen, for the camera position hint.
enum class LogicalCorner { topLeft, topRight, bottomLeft, bottomRight };
