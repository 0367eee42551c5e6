#include "agency_model.h"

AgencyModel::AgencyModel(QObject *parent)
    : QObject(parent)
{
}

void AgencyModel::setAccountId(const QString &value)
{
    if (_accountId == value)
        return;
    _accountId = value;
    Q_EMIT accountIdChanged();
}

void AgencyModel::setAgencyName(const QString &value)
{
    if (_agencyName == value)
        return;
    _agencyName = value;
    Q_EMIT agencyNameChanged();
}
