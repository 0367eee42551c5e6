#include "keyboard_scanner_settings_service.h"

#include "di/locator.h"
#include "platform/key_value_store.h"

KeyboardScannerSettingsService::KeyboardScannerSettingsService()
    : Loggable(QStringLiteral("KeyboardScannerSettingsService"))
{
}

bool KeyboardScannerSettingsService::submitWithoutEnter() const
{
    return getIt<KeyValueStore>().getString(submitWithoutEnterKey) == QStringLiteral("true");
}

void KeyboardScannerSettingsService::setSubmitWithoutEnter(bool on)
{
    const QString text = on ? QStringLiteral("true") : QStringLiteral("false");
    log(QStringLiteral("setSubmitWithoutEnter(): ") + text);
    if (submitWithoutEnter() == on)
        return;
    getIt<KeyValueStore>().setString(submitWithoutEnterKey, text);
    Q_EMIT submitWithoutEnterChanged(on);
}
