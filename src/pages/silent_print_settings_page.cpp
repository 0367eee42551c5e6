/*
 * Backs the silent printing screen. The orientation select reads and writes `printLandscape` in
 * the shared `SilentPrintModel` settings, and the printer is chosen through `PrintService`'s
 * picker. The model's `settingsChanged` is passed on as this object's own `settingsChanged`, so
 * the select follows changes made elsewhere. A change of the localization table re-announces the
 * title.
 */
#include "silent_print_settings_page.h"

#include "di/locator.h"
#include "modules/forms/select_item.h"
#include "services/hardware/print_service.h"
#include "services/local/navigation_service.h"
#include "services/quorvel/localization_service.h"
#include "states/silent_print_model.h"

SilentPrintSettingsPageState::SilentPrintSettingsPageState(QObject *parent)
    : QObject(parent)
    , Loggable(QStringLiteral("SilentPrintSettingsPage"))
    , _print(getIt<PrintService>())
    , _model(getIt<SilentPrintModel>())
    , _l10n(getIt<LocalizationService>())
    , _navigation(getIt<NavigationService>())
{
    connect(&_model, &SilentPrintModel::settingsChanged, this, &SilentPrintSettingsPageState::settingsChanged);
    connect(&_l10n, &LocalizationService::tableChanged, this, &SilentPrintSettingsPageState::titleChanged);
}

QVariantList SilentPrintSettingsPageState::orientationItems() const
{
    // The item values are the same texts `orientationValue` returns, so the select can find its
    // current entry among them.
    return selectItemsForView({{QStringLiteral("false"), QStringLiteral("Hochformat")}, {QStringLiteral("true"), QStringLiteral("Querformat")}});
}

QString SilentPrintSettingsPageState::title() const
{
    return _l10n.translate(QStringLiteral("SILENT_PRINT.PAGE_TITLE"));
}

QString SilentPrintSettingsPageState::orientationValue() const
{
    return _model.settings().printLandscape ? QStringLiteral("true") : QStringLiteral("false");
}

void SilentPrintSettingsPageState::pickPrinter()
{
    log(QStringLiteral("pickPrinter()"));
    // The screen may be gone before the picker closes; the failure line does not need it.
    startDetached(QStringLiteral("pickPrinter"), _print.pickSilentPrinter(this));
}

void SilentPrintSettingsPageState::onCheckinPrintSelectChanged(const QString &value)
{
    log(QStringLiteral("onCheckinPrintSelectChanged(") + value + QLatin1Char(')'));
    // Copies the whole settings record and changes only the orientation, so the chosen printer is
    // written back as it was. Any value other than "true", empty included, means portrait.
    PrintSettings settings = _model.settings();
    settings.printLandscape = value == QLatin1String("true");
    _model.setSettings(settings);
}

void SilentPrintSettingsPageState::goBack()
{
    _navigation.navigateBack();
}
