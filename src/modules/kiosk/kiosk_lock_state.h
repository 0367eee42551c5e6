#pragma once

#include "numeric_select_pw_keypad_state.h"
#include "services/local/logging_service.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class KioskModel;
class NavigationService;

// Switching the kiosk on, for the settings page's kiosk block (KioskSettingsButton.qml): the
// button asks for the PIN sheet, the sheet's keypad (`keypad`) reports a PIN chosen twice, and
// enableKiosk stores it and opens the kiosk.
class KioskLockState : public QObject, private Loggable
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(NumericSelectPWKeypadState *keypad READ keypad CONSTANT)
    Q_PROPERTY(QString helpText READ helpText CONSTANT)
public:
    static constexpr int minPinLength = 4;
    static inline const QString helpTextDe = QStringLiteral(
        "Hier kannst du die App sperren, damit nurnoch gescannt werden kann. So können deine Gäste sich selber einchecken ohne auf "
        "die ganze App zugriff zu bekommen. Deine Einstellungen bleiben gleich. Der Modus wird nur beim Neustart der App oder bei "
        "Eingabe der gewählten PIN deaktiviert.");

    explicit KioskLockState(QObject *parent = nullptr);

    NumericSelectPWKeypadState *keypad() const { return _keypad; }
    QString helpText() const { return helpTextDe; }

    // The button: the keypad starts empty and the view opens the PIN sheet.
    Q_INVOKABLE void onKioskModeButtonPressed();
    // Stores the PIN, locks the station and opens "/kiosk". Anything but 4 to 12 ASCII digits is
    // refused (false): a PIN nobody can type on the unlock keypad would lock the station for good.
    Q_INVOKABLE bool enableKiosk(const QString &pin);

    static bool isUsablePin(const QString &pin);
    // The one way out of the kiosk: unlock first, so the router lets "/" through, then go there.
    static void leaveKiosk(KioskModel &kiosk, NavigationService &navigation);

Q_SIGNALS:
    void keypadRequested();
    // The PIN was taken: the view closes the sheet.
    void kioskEnabled();

private:
    KioskModel &_kiosk;
    NavigationService &_navigation;
    NumericSelectPWKeypadState *_keypad;
};
