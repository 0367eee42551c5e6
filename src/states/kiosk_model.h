#pragma once

#include "pin_attempts.h"
#include "services/hardware/kiosk_lock_source.h"

#include <QList>
#include <QObject>
#include <QString>

// Whether the kiosk mode is on and its PIN; memory only, so a restart ends it. Every set notifies.
//
// `locked` says that the kiosk holds the station right now: from the moment the kiosk page opens
// with a PIN until that PIN is typed. The router refuses every other screen while it is set, and
// the window stays full screen and cannot be closed. `enabled` and `pin` stay as they are when the
// kiosk is left, so choosing the kiosk again from the settings replaces the PIN.
class KioskModel : public QObject, public KioskLockSource
{
    Q_OBJECT
    Q_PROPERTY(bool enabled READ enabled WRITE setEnabled NOTIFY enabledChanged)
    Q_PROPERTY(QString pin READ pin WRITE setPin NOTIFY pinChanged)
    Q_PROPERTY(bool locked READ locked NOTIFY lockedChanged)
    // A PIN keypad is open (the kiosk's unlock sheet or the window's close keypad): its digits
    // are a PIN, so no timer, reset or scanner key moves the keyboard to a scanner field.
    Q_PROPERTY(bool keypadOpen READ keypadOpen NOTIFY keypadOpenChanged)
public:
    explicit KioskModel(QObject *parent = nullptr);

    bool enabled() const { return _enabled; }
    void setEnabled(bool value);
    QString pin() const { return _pin; }
    void setPin(const QString &value);
    bool locked() const { return _locked; }
    bool kioskLocked() const override { return _locked; }
    void setLocked(bool value);
    bool keypadOpen() const { return !_openKeypads.isEmpty(); }
    // Each keypad's sheet says when it opens and closes; the sheet going counts as closed.
    Q_INVOKABLE void setKeypadOpen(QObject *sheet, bool open);
    // Wrong PINs in a row over both kiosk keypads.
    PinAttempts &pinAttempts() { return _pinAttempts; }
Q_SIGNALS:
    void enabledChanged();
    void pinChanged();
    void lockedChanged();
    void keypadOpenChanged();

private:
    bool _enabled = false;
    QString _pin;
    bool _locked = false;
    QList<QObject *> _openKeypads;
    PinAttempts _pinAttempts;
};
