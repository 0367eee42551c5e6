#pragma once

#include <QObject>
#include <QString>

// Whether the kiosk mode is on and its PIN; memory only, so a restart ends it. Every set notifies.
//
// `locked` says that the kiosk holds the station right now: from the moment the kiosk page opens
// with a PIN until that PIN is typed. The router refuses every other screen while it is set, and
// the window stays full screen and cannot be closed. `enabled` and `pin` stay as they are when the
// kiosk is left, so choosing the kiosk again from the settings replaces the PIN.
class KioskModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool enabled READ enabled WRITE setEnabled NOTIFY enabledChanged)
    Q_PROPERTY(QString pin READ pin WRITE setPin NOTIFY pinChanged)
    Q_PROPERTY(bool locked READ locked NOTIFY lockedChanged)
public:
    explicit KioskModel(QObject *parent = nullptr);

    bool enabled() const { return _enabled; }
    void setEnabled(bool value);
    QString pin() const { return _pin; }
    void setPin(const QString &value);
    bool locked() const { return _locked; }
    void setLocked(bool value);
Q_SIGNALS:
    void enabledChanged();
    void pinChanged();
    void lockedChanged();

private:
    bool _enabled = false;
    QString _pin;
    bool _locked = false;
};
