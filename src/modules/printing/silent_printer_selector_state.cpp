/*
 * Presents the silent printer button from SilentPrintModel settings and LocalizationService. Every
 * getter reads live values, and a settings or table change emits the single changed signal.
 */
#include "silent_printer_selector_state.h"

#include "di/locator.h"
#include "services/quorvel/localization_service.h"
#include "states/silent_print_model.h"

SilentPrinterSelectorState::SilentPrinterSelectorState(QObject *parent)
    : QObject(parent)
    , _model(getIt<SilentPrintModel>())
    , _l10n(getIt<LocalizationService>())
{
    connect(&_model, &SilentPrintModel::settingsChanged, this, &SilentPrinterSelectorState::changed);
    // The call to choose a printer and the help follow the language.
    connect(&_l10n, &LocalizationService::tableChanged, this, &SilentPrinterSelectorState::changed);
}

bool SilentPrinterSelectorState::hasPrinter() const
{
    const auto &printer = _model.settings().printer;
    // A printer entry with an empty name counts as none, so the label falls back to the translated
    // call to choose one.
    return printer && !printer->name.isEmpty();
}

QString SilentPrinterSelectorState::label() const
{
    if (hasPrinter())
        return _model.settings().printer->name;
    return _l10n.translate(QStringLiteral("SETTINGS.SELECT_SILENT_PRINTER_BUTTON"));
}

QString SilentPrinterSelectorState::helpText() const
{
    return _l10n.translate(QStringLiteral("SETTINGS.SILENT_PRINT_INFO"));
}
