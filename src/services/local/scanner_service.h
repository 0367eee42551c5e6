#pragma once

#include "entities/checkin/check_in_records.h"
#include "entities/checkin/scan_result.h"
#include "entities/quorvel/agreement/agreement.h"
#include "services/local/logging_service.h"
#include "services/local/scan_submitter.h"

#include <QList>
#include <optional>

class CheckInService;
class LocalizationService;
class NavigationService;
class RouteState;
class ScannerInputService;
class ScannerSettingsService;

// The one path from a scanned text to a check-in result. Every outcome, failures included,
// comes back as a ScanResult; only the cases that send the user to the guest's details return
// nothing. Keeps no state between scans. A scan opens the guest's details only while the
// screen it was made on is still the current one: an answer that arrives after the user moved on
// is logged and dropped instead of pulling them away.
class ScannerService : public ScanSubmitter, private Loggable
{
public:
    static inline const QString valueCardPrefix = QStringLiteral("T:");
    static inline const QString clientCardPrefix = QStringLiteral("ac:");

    ScannerService();

    QCoro::Task<std::optional<ScanResult>> submitScan(QString qrData, std::optional<QList<AgreementResult>> agreements = std::nullopt,
                                                      std::optional<ExplicitGuest> explicitGuest = std::nullopt) override;

    void navigateToGuestDetails(const QString &visitorId);
    void navigateToGuestDetailsInWeb(const QString &visitorId);

private:
    QString translate(const QString &key) const;
    // Whether the screen is still the one the scan came from; logs the drop when not.
    bool stillOn(const QString &scannedOn, const QString &visitorId) const;

    ScannerSettingsService &_settings;
    ScannerInputService &_input;
    CheckInService &_checkIn;
    NavigationService &_navigation;
    RouteState &_route;
    LocalizationService &_localization;
};
