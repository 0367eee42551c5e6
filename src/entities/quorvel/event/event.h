#pragma once

#include "base/codecs.h"

#include <QString>
#include <optional>

// One event of the current account.
struct Event
{
    QString id;
    QString displayName;
    // "OK" marks an event that can be chosen.
    QString status;
    // "OFFLINE" hides the event.
    QString visibility;
    std::optional<bool> useDate;
    // Milliseconds since 1970 UTC.
    std::optional<qint64> startDate;
    std::optional<qint64> endDate;

    static Event fromJson(const Json &json);
};
