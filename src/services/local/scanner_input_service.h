#pragma once

#include "entities/checkin/check_in_records.h"
#include "services/local/logging_service.h"

#include <optional>

// Reads person markers out of scanned text: the query forms of individual ticket addresses.
class ScannerInputService : private Loggable
{
public:
    static inline const QString mainMarker = QStringLiteral("?type=main");
    static inline const QString escortMarker = QStringLiteral("?type=escort&escort=");

    ScannerInputService();

    // The person the text names, or nothing. The markers are found anywhere (case-sensitive) and
    // the main marker wins. After the escort marker the whole rest of the text must be an
    // optionally signed decimal integer; anything else throws FormatException. Whether that
    // escort exists is the pipeline's check.
    std::optional<ExplicitGuest> extractExplicitGuest(const QString &qrData) const;
};
