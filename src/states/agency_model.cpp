#include "agency_model.h"

#include "di/locator.h"
#include "base/exceptions.h"
#include "services/settings/agency_settings_service.h"

AgencyModel::AgencyModel(QObject *parent)
    : QObject(parent)
    , Loggable(QStringLiteral("AgencyModel"))
{
    log(QStringLiteral("AgencyModel()"));
    // Not waited for: until it ends the model shows empty texts.
    initValues();
}

QCoro::Task<void> AgencyModel::initValues()
{
    log(QStringLiteral("initValues()"));
    try {
        const AgencySettings settings = co_await getIt<AgencySettingsService>().getAgencySettings();
        _accountId = settings.accountId;
        _agencyName = settings.agencyName;
        log(QStringLiteral("initValues(): name: ") + _agencyName);
        Q_EMIT accountIdChanged();
        Q_EMIT agencyNameChanged();
    } catch (const std::exception &e) {
        // Started without a waiter: a failure would otherwise vanish without a trace.
        logError(QStringLiteral("initValues(): Error: Failed to load agency settings"));
        logError(QStringLiteral("initValues(): Ex: ") + exceptionText(e));
    }
}

void AgencyModel::setAccountId(const QString &value)
{
    _accountId = value;
    Q_EMIT accountIdChanged();
}

void AgencyModel::setAgencyName(const QString &value)
{
    log(QStringLiteral("agencyName(") + value + QLatin1Char(')'));
    _agencyName = value;
    Q_EMIT agencyNameChanged();
}
