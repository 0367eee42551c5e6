#pragma once

#include "base/codecs.h"

#include <QString>
#include <optional>

class JsonReader;

// Who checked a person in or out.
struct CheckInOutAgent
{
    std::optional<QString> fullName;

    static CheckInOutAgent read(JsonReader &reader);
    static CheckInOutAgent fromJson(const Json &json);
};

// One presence entry of a person; "checkout" is absent while the person is present.
struct CheckInOutEvent
{
    // Milliseconds since 1970-01-01.
    std::optional<qint64> checkin;
    std::optional<qint64> checkout;
    std::optional<CheckInOutAgent> checkinUser;
    std::optional<CheckInOutAgent> checkoutUser;

    static CheckInOutEvent read(JsonReader &reader);
    static CheckInOutEvent fromJson(const Json &json);
};
