#pragma once

#include "entities/settings/scanner_settings.h"
#include "services/local/logging_service.h"

#include <QString>
#include <qcoro/qcorotask.h>

// The stored check-in settings. Nothing is cached: every reader asks again, so a change made on
// the settings screen holds for the very next scan.
class ScannerSettingsService : private Loggable
{
public:
    static inline const QString checkinModeKey = QStringLiteral("scanner_checkin_mode");
    static inline const QString escortCheckinModeKey = QStringLiteral("scanner_escort_checkin_mode");
    static inline const QString cameraCheckinModeKey = QStringLiteral("scanner_camera_checkin_mode");
    static inline const QString checkinPrintModeKey = QStringLiteral("scanner_checkin_print_mode");
    static inline const QString printModeKey = QStringLiteral("scanner_print_compatibility_mode");
    static inline const QString notificationModeKey = QStringLiteral("scanner_notification_mode");

    ScannerSettingsService();

    // The stored record, or the default record when any one of the six keys is missing or empty.
    // Fails (StationException "No enum value with that name: ...") when a stored text names no
    // value of its enumeration.
    QCoro::Task<ScannerSettings> getScannerSettings();
    // Writes all six keys, in the order of the keys above.
    QCoro::Task<void> setScannerSettings(ScannerSettings settings);
};
