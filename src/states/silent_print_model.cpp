/*
 * Mirrors the print settings of PrintSettingsService in memory: loaded in the background after
 * construction, saved in the background on each setSettings, and announced through settingsChanged
 * on load, set and forget.
 */
#include "silent_print_model.h"

#include "di/locator.h"
#include "base/exceptions.h"
#include "services/settings/print_settings_service.h"

SilentPrintModel::SilentPrintModel(QObject *parent)
    : QObject(parent)
    , Loggable(QStringLiteral("SilentPrintModel"))
    , _settingsService(getIt<PrintSettingsService>())
{
    log(QStringLiteral("SettingsModel()"));
    // Not waited for: until it ends the model holds no printer.
    startDetached(QStringLiteral("initValues"), initValues());
}

QCoro::Task<void> SilentPrintModel::initValues()
{
    log(QStringLiteral("initValues()"));
    try {
        PrintSettings settings = co_await _settingsService.getPrintSettings();
        _settings = std::move(settings);
        Q_EMIT settingsChanged();
    } catch (const std::exception &e) {
        logError(QStringLiteral("initValues(): Error: Failed to load print settings"));
        logError(QStringLiteral("initValues(): Ex: ") + exceptionText(e));
    }
}

void SilentPrintModel::setSettings(PrintSettings settings)
{
    // Copied into memory before settings is moved into the save call, so the order of these two
    // lines matters.
    _settings = settings;
    startDetached(QStringLiteral("save"), _settingsService.setPrintSettings(std::move(settings)), QStringLiteral("Failed to save print settings"));
    Q_EMIT settingsChanged();
}

void SilentPrintModel::forgetPrinter()
{
    _settings.printer.reset();
    Q_EMIT settingsChanged();
}
