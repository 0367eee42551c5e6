#pragma once

#include "entities/settings/check_in_settings_enums.h"

#include <QString>

// The six check-in choices as one record. Readers always get a complete record; a writer that
// changes one field copies the other five from a freshly read record.
struct ScannerSettings
{
    CheckinMode checkinMode = CheckinMode::checkIn;
    EscortCheckinMode escortCheckinMode = EscortCheckinMode::explicitGuest;
    CameraCheckinMode cameraCheckinMode = CameraCheckinMode::back;
    CheckinPrintMode checkinPrintMode = CheckinPrintMode::manual;
    PrintMode printMode = PrintMode::normal;
    NotificationMode notificationMode = NotificationMode::enabled;

    // The record used whenever the stored settings are incomplete.
    static const ScannerSettings &defaults()
    {
        static const ScannerSettings record;
        return record;
    }

    bool operator==(const ScannerSettings &) const = default;

    // "ScannerSettings(CheckinMode.checkIn, EscortCheckinMode.explicitGuest, ...)" for log lines.
    QString toString() const
    {
        return QStringLiteral("ScannerSettings(%1, %2, %3, %4, %5, %6)")
            .arg(enumStoredText(checkinMode), enumStoredText(escortCheckinMode), enumStoredText(cameraCheckinMode),
                 enumStoredText(checkinPrintMode), enumStoredText(printMode), enumStoredText(notificationMode));
    }
};
