#pragma once

#include "entities/checkin/check_in_records.h"
#include "entities/checkin/scan_result.h"
#include "entities/quorvel/agreement/agreement.h"

#include <QList>
#include <optional>
#include <qcoro/qcorotask.h>

// What a scanning screen needs of the scan pipeline: a scanned text in, a result out. Screens
// depend on this alone, so their tests stand in for the pipeline without building it.
class ScanSubmitter
{
public:
    virtual ~ScanSubmitter() = default;

    // agreements: given only when the screen re-submits the same text after the agreement
    // overlay. explicitGuest: the person to act on, instead of the one the text names.
    // Never fails; nothing comes back when the pipeline sent the user to the guest's details.
    virtual QCoro::Task<std::optional<ScanResult>> submitScan(QString qrData,
                                                              std::optional<QList<AgreementResult>> agreements = std::nullopt,
                                                              std::optional<ExplicitGuest> explicitGuest = std::nullopt) = 0;
};
