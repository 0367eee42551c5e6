#pragma once

// Whether the kiosk holds the station now. The print service asks before it would open the print
// dialogue, which is not for guests; the kiosk's state model implements it.
class KioskLockSource
{
public:
    virtual ~KioskLockSource() = default;
    virtual bool kioskLocked() const = 0;
};
