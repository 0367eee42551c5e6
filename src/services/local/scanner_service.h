#pragma once

#include "entities/checkin/check_in_records.h"
#include "entities/checkin/scan_result.h"
#include "entities/quorvel/agreement/agreement.h"
#include "services/local/logging_service.h"

#include <QList>
#include <optional>

class CheckInService;
class LocalizationService;
class NavigationService;
class ScannerInputService;
class ScannerSettingsService;

// The one path from a scanned text to a check-in result. Every outcome, failures included,
// comes back as a ScanResult; only the cases that send the user to the guest's details return
// nothing. Keeps no state between scans.
class ScannerService : private Loggable
{
public:
    static inline const QString valueCardPrefix = QStringLiteral("T:");
    static inline const QString clientCardPrefix = QStringLiteral("ac:");

    ScannerService();
    virtual ~ScannerService() = default;

    // agreements: given only when the screen re-submits the same text after the agreement
    // overlay. explicitGuest: the person to act on, instead of the one the text names.
    // Never fails. Virtual so screen tests can stand in for the whole pipeline.
    virtual QCoro::Task<std::optional<ScanResult>> submitScan(QString qrData, std::optional<QList<AgreementResult>> agreements = std::nullopt,
                                                      std::optional<ExplicitGuest> explicitGuest = std::nullopt);

    void navigateToGuestDetails(const QString &visitorId);
    void navigateToGuestDetailsInWeb(const QString &visitorId);

private:
    ScannerSettingsService &_settings;
    ScannerInputService &_input;
    CheckInService &_checkIn;
    NavigationService &_navigation;
    LocalizationService &_l10n;
};
