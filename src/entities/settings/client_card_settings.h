#pragma once

#include <QString>

// The stored event to which guests identified by a client card are attributed; empty when none.
struct ClientCardSettings
{
    QString eventId;
    QString eventName;
};
