#pragma once

#include <QString>

// Where the guest lookup finds the event to which guests identified by a client card are
// attributed. The shared selection implements it; services depend on this alone.
class ClientCardEventSource
{
public:
    virtual ~ClientCardEventSource() = default;
    // The chosen event's id; empty when none is chosen (sent as it is).
    virtual QString clientCardEventId() const = 0;
};
