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

void KioskModel::setKeypadOpen(QObject *sheet, bool open)
{
    if (!sheet || _openKeypads.contains(sheet) == open)
        return;
    const bool before = keypadOpen();
    if (open) {
        _openKeypads.append(sheet);
        // A sheet destroyed while open (its window rebuilt) must not hold the keyboard for ever.
        connect(sheet, &QObject::destroyed, this, [this](QObject *gone) { setKeypadOpen(gone, false); });
    } else {
        _openKeypads.removeAll(sheet);
        disconnect(sheet, &QObject::destroyed, this, nullptr);
    }
    if (keypadOpen() != before)
        Q_EMIT keypadOpenChanged();
}
