#pragma once

#include "entities/checkin/check_in_records.h"
#include "entities/quorvel/guest/guest_info.h"
#include "entities/quorvel/ticket/ticket.h"
#include "entities/settings/scanner_settings.h"

#include <QList>
#include <QString>
#include <optional>

// The outcome of one scan as the scanning screens see it. A non-empty error makes it a
// failure whatever the other fields say.
struct ScanResult
{
    // Empty when no guest was resolved.
    QString visitorId;
    std::optional<GuestInfo> guestInfo;
    // The party with the selected marks of this scan.
    std::optional<QList<GuestListElement>> guestList;
    // Server path of the label to print after this scan; empty when none.
    QString labelPath;
    QString error;
    // The settings the scan was processed with.
    std::optional<ScannerSettings> settings;
    bool isClientCard = false;
    bool isTicketScan = false;
    std::optional<TicketCheckinResponse> ticketResponse;
    // Nothing was checked in: the guest's agreements must be answered first.
    bool needsAgreements = false;

    bool isFailure() const { return !error.isEmpty(); }
};
