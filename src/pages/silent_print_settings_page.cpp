#include "silent_print_settings_page.h"

#include "di/locator.h"
#include "base/exceptions.h"
#include "services/hardware/print_service.h"
#include "services/local/navigation_service.h"
#include "services/quorvel/localization_service.h"
#include "states/silent_print_model.h"

namespace {
// Started from a tap and not waited for: its failure is logged here or lost.
// The screen may be gone by then, so the line does not go through it.
QCoro::Task<void> pick(QObject *screen)
{
    try {
        co_await getIt<PrintService>().pickSilentPrinter(screen);
    } catch (const std::exception &e) {
        LoggingService::report(QStringLiteral("SilentPrintSettingsPage"), QStringLiteral("pickPrinter(): Ex: ") + exceptionText(e));
    }
}
} // namespace

SilentPrintSettingsPageState::SilentPrintSettingsPageState(QObject *parent)
    : QObject(parent)
    , Loggable(QStringLiteral("SilentPrintSettingsPage"))
{
    connect(&getIt<SilentPrintModel>(), &SilentPrintModel::settingsChanged, this, &SilentPrintSettingsPageState::settingsChanged);
}

QString SilentPrintSettingsPageState::title() const
{
    return getIt<LocalizationService>().translate(QStringLiteral("SILENT_PRINT.PAGE_TITLE"));
}

QString SilentPrintSettingsPageState::orientationValue() const
{
    return getIt<SilentPrintModel>().settings().printLandscape ? QStringLiteral("true") : QStringLiteral("false");
}

void SilentPrintSettingsPageState::pickPrinter()
{
    log(QStringLiteral("pickPrinter()"));
    pick(this);
}

void SilentPrintSettingsPageState::onCheckinPrintSelectChanged(const QString &value)
{
    log(QStringLiteral("onCheckinPrintSelectChanged(") + value + QLatin1Char(')'));
    PrintSettings settings = getIt<SilentPrintModel>().settings();
    settings.printLandscape = value == QLatin1String("true");
    getIt<SilentPrintModel>().setSettings(settings);
}

void SilentPrintSettingsPageState::goBack()
{
    getIt<NavigationService>().navigateBack();
}
