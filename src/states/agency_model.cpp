/*
 * Wires the agency settings into the two-text model: the read operation, the two record fields and
 * the two change signals. Loading of the stored choice starts as soon as the model is created.
 */
#include "agency_model.h"

AgencyModel::AgencyModel(QObject *parent)
    : QObject(parent)
    , TwoTextModel(QStringLiteral("AgencyModel"), {.read = &AgencySettingsService::getAgencySettings,
                                                   .id = &AgencySettings::accountId,
                                                   .name = &AgencySettings::agencyName,
                                                   .idChanged = &AgencyModel::accountIdChanged,
                                                   .nameChanged = &AgencyModel::agencyNameChanged})
{
    startLoading(QStringLiteral("AgencyModel()"), QStringLiteral("Failed to load agency settings"));
}

void AgencyModel::setAgencyName(const QString &value)
{
    // Unlike setAccountId, this setter logs the new name before changing it in memory. Nothing is
    // written to the store.
    log(QStringLiteral("agencyName(") + logValue(value) + QLatin1Char(')'));
    setName(value);
}
