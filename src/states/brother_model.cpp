/*
 * Holds the label printer settings in memory for readers of LabelPrinterSettingsInUse. The
 * constructor starts one detached read from the settings service, and each replacement emits
 * settingsChanged.
 */
#include "brother_model.h"

#include "di/locator.h"
#include "base/exceptions.h"
#include "services/settings/brother_settings_service.h"

BrotherModel::BrotherModel(QObject *parent)
    : QObject(parent)
    , Loggable(QStringLiteral("BrotherModel"))
    , _settingsService(getIt<BrotherSettingsService>())
{
    // Not waited for: until it ends the model holds no settings.
    startDetached(QStringLiteral("initValues"), initValues());
}

QCoro::Task<void> BrotherModel::initValues()
{
    try {
        BrotherSettings settings = co_await _settingsService.getBrotherSettings();
        // Only a successful read replaces the settings and signals.
        _settings = std::move(settings);
        Q_EMIT settingsChanged();
    } catch (const std::exception &e) {
        logError(QStringLiteral("initValues(): Error: Failed to load label printer settings"));
        logError(QStringLiteral("initValues(): Ex: ") + exceptionText(e));
    }
}

void BrotherModel::setSettings(BrotherSettings settings)
{
    _settings = std::move(settings);
    Q_EMIT settingsChanged();
}
