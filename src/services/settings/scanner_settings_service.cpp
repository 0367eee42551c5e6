#include "scanner_settings_service.h"

#include "di/locator.h"
#include "platform/key_value_store.h"

#include <array>

ScannerSettingsService::ScannerSettingsService()
    : Loggable(QStringLiteral("ScannerSettingsService"))
{
}

QCoro::Task<ScannerSettings> ScannerSettingsService::getScannerSettings()
{
    KeyValueStore &store = getIt<KeyValueStore>();
    const std::array<QString, 6> keys{checkinModeKey,   escortCheckinModeKey, cameraCheckinModeKey,
                                      checkinPrintModeKey, printModeKey,      notificationModeKey};
    std::array<QString, 6> texts;
    bool complete = true;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        texts[i] = store.getString(keys[i]).value_or(QString());
        complete = complete && !texts[i].isEmpty();
    }
    log(QStringLiteral("getScannerSettings(): read: ") + texts[0] + QStringLiteral(", ") + texts[1] + QStringLiteral(", ")
        + texts[2] + QStringLiteral(", ") + texts[3] + QStringLiteral(", ") + texts[4] + QStringLiteral(", ") + texts[5]);

    // All or nothing: a partly stored record is not mixed with defaults.
    if (!complete) {
        log(QStringLiteral("getScannerSettings(): incomplete, using ") + ScannerSettings::defaults().toString());
        co_return ScannerSettings::defaults();
    }

    ScannerSettings settings;
    settings.checkinMode = enumFromStoredText<CheckinMode>(texts[0]);
    settings.escortCheckinMode = enumFromStoredText<EscortCheckinMode>(texts[1]);
    settings.cameraCheckinMode = enumFromStoredText<CameraCheckinMode>(texts[2]);
    settings.checkinPrintMode = enumFromStoredText<CheckinPrintMode>(texts[3]);
    settings.printMode = enumFromStoredText<PrintMode>(texts[4]);
    settings.notificationMode = enumFromStoredText<NotificationMode>(texts[5]);
    log(QStringLiteral("getScannerSettings(): ") + settings.toString());
    co_return settings;
}

QCoro::Task<void> ScannerSettingsService::setScannerSettings(ScannerSettings settings)
{
    log(QStringLiteral("setScannerSettings(): ") + settings.toString());
    KeyValueStore &store = getIt<KeyValueStore>();
    store.setString(checkinModeKey, enumStoredText(settings.checkinMode));
    store.setString(escortCheckinModeKey, enumStoredText(settings.escortCheckinMode));
    store.setString(cameraCheckinModeKey, enumStoredText(settings.cameraCheckinMode));
    store.setString(checkinPrintModeKey, enumStoredText(settings.checkinPrintMode));
    store.setString(printModeKey, enumStoredText(settings.printMode));
    store.setString(notificationModeKey, enumStoredText(settings.notificationMode));
    co_return;
}
