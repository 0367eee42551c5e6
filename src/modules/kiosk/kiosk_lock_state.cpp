/*
 * Stores a chosen PIN and puts the station into locked kiosk mode. The child keypad asks for at
 * least minPinLength digits and reports the PIN through pinChosen, which calls enableKiosk.
 * leaveKiosk does the reverse: it unlocks first and then goes to the home route.
 */
#include "kiosk_lock_state.h"

#include "di/locator.h"
#include "services/local/navigation_service.h"
#include "states/kiosk_model.h"

KioskLockState::KioskLockState(QObject *parent)
    : QObject(parent)
    , Loggable(QStringLiteral("KioskSettingsButton"))
    , _kiosk(getIt<KioskModel>())
    , _navigation(getIt<NavigationService>())
    , _keypad(new NumericSelectPWKeypadState(this))
{
    _keypad->setMinLength(minPinLength);
    connect(_keypad, &NumericSelectPWKeypadState::pinChosen, this, [this](const QString &pin) { enableKiosk(pin); });
}

void KioskLockState::onKioskModeButtonPressed()
{
    log(QStringLiteral("onKioskModeButtonPressed()"));
    _keypad->restart();
    Q_EMIT keypadRequested();
}

bool KioskLockState::isUsablePin(const QString &pin)
{
    if (pin.size() < minPinLength || pin.size() > Keypad::maxDigits)
        return false;
    // Only the ASCII digits 0 to 9 pass; digits of other scripts are refused.
    return std::all_of(pin.begin(), pin.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

bool KioskLockState::enableKiosk(const QString &pin)
{
    if (!isUsablePin(pin)) {
        logError(QStringLiteral("enableKiosk(): Error: refused a PIN that is not 4 to 12 digits"));
        return false;
    }
    log(QStringLiteral("enableKiosk()"));
    _kiosk.setEnabled(true);
    // The PIN is stored before the station is locked, so the model is never locked without the PIN
    // that unlocks it.
    _kiosk.setPin(pin);
    _kiosk.setLocked(true);
    Q_EMIT kioskEnabled();
    _navigation.navigateToNamedRouteAndRemoveAllPreviousRoutes(QStringLiteral("/kiosk"));
    return true;
}

void KioskLockState::leaveKiosk(KioskModel &kiosk, NavigationService &navigation)
{
    kiosk.setLocked(false);
    navigation.navigateToNamedRouteAndRemoveAllPreviousRoutes(QStringLiteral("/"));
}
