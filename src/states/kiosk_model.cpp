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
