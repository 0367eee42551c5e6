#include "kiosk_model.h"

KioskModel::KioskModel(QObject *parent)
    : QObject(parent)
{
}

void KioskModel::setEnabled(bool value)
{
    _enabled = value;
    Q_EMIT enabledChanged();
}

void KioskModel::setPin(const QString &value)
{
    _pin = value;
    Q_EMIT pinChanged();
}

void KioskModel::setLocked(bool value)
{
    // Only real changes: the window follows this flag and must not be reset by a repeated set.
    if (_locked == value)
        return;
    _locked = value;
    Q_EMIT lockedChanged();
}
