#pragma once

#include "entities/quorvel/guest/guest_info.h"

#include <QString>
#include <qcoro/qcorotask.h>

// What a screen needs of the check-in logic to find the guest behind a scanned text. The
// check-in service implements it; the card writer depends on this alone, so its tests stand in
// for the server without scripting it.
class GuestLookup
{
public:
    virtual ~GuestLookup() = default;
    // The guest of a scanned text (or a visitor id). Fails with the reason when there is none.
    virtual QCoro::Task<GuestInfo> getGuestInfoFromQrData(QString qrData) = 0;
};
