#pragma once

#include "base/codecs.h"

#include <QColor>
#include <QList>
#include <QString>
#include <optional>

class JsonReader;

// A seat of a ticket.
struct Seat
{
    std::optional<QString> infoText;
    // The seat's full designation, shown as the seat.
    std::optional<QString> total;

    static Seat read(JsonReader &reader);
    static Seat fromJson(const Json &json);
};

struct Ticket
{
    std::optional<QString> id;
    std::optional<QString> displayName;
    // No colour: screens use the accent green.
    std::optional<QColor> color;
    std::optional<Seat> chair;

    // Read from text; a ticket inside a Json tree (fromJson) is read the same way.
    static Ticket read(JsonReader &reader);
    static Ticket fromJson(const Json &json);
    // Absent or empty: no colour. Otherwise characters 1 to 6 (after the "#") as RGB, opaque;
    // anything after them is ignored. Shorter texts or non-hexadecimal digits throw
    // FormatException.
    static std::optional<QColor> getColorFromColorCode(const std::optional<QString> &code);
};

// The server's answer to a value card (ticket) check-in.
struct TicketCheckinResponse
{
    std::optional<qint64> checkinCount;
    std::optional<qint64> maxCheckins;
    // Server path of the label to print (a plain text in this answer).
    std::optional<QString> labelAsset;

    static TicketCheckinResponse fromJson(const Json &json);
};
