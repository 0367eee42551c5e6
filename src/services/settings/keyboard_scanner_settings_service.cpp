/*
 * Keeps one flag, whether a scan ends without Enter, as the text "true" or "false" under a key of
 * its own. It signals only when a set actually changes the stored value.
 */
#include "keyboard_scanner_settings_service.h"

#include "di/locator.h"
#include "platform/key_value_store.h"

KeyboardScannerSettingsService::KeyboardScannerSettingsService()
    : Loggable(QStringLiteral("KeyboardScannerSettingsService"))
    , _store(getIt<KeyValueStore>())
{
}

bool KeyboardScannerSettingsService::submitWithoutEnter() const
{
    // A missing key, or any text other than exactly "true", reads as off.
    return _store.getString(submitWithoutEnterKey) == QStringLiteral("true");
}

void KeyboardScannerSettingsService::setSubmitWithoutEnter(bool on)
{
    log(QStringLiteral("setSubmitWithoutEnter(): ") + boolText(on));
    // Setting the current value again writes nothing and emits no signal, though the log line
    // above still appears.
    if (submitWithoutEnter() == on)
        return;
    // The stored spelling, which submitWithoutEnter() reads back.
    _store.setString(submitWithoutEnterKey, on ? QStringLiteral("true") : QStringLiteral("false"));
    Q_EMIT submitWithoutEnterChanged(on);
}
