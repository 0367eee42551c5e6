#include "kiosk_model.h"

KioskModel::KioskModel(QObject *parent)
    : QObject(parent)
{
}

void KioskModel::setEnabled(bool value)
{
    if (_enabled == value)
        return;
    _enabled = value;
    Q_EMIT enabledChanged();
}

void KioskModel::setPin(const QString &value)
{
    if (_pin == value)
        return;
    _pin = value;
    Q_EMIT pinChanged();
}
