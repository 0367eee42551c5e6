#pragma once

// Keeps the screen on while a scanning screen is open: staff leave the station at the door
// without touching it. A desktop without the facility logs that and goes on; enabling never
// fails.
class WakeLock
{
public:
    virtual ~WakeLock() = default;
    virtual bool isEnabled() const = 0;
    virtual void enable() = 0;
    virtual void disable() = 0;
};
