#include "silent_printer_selector_state.h"

#include "di/locator.h"
#include "services/quorvel/localization_service.h"
#include "states/silent_print_model.h"

SilentPrinterSelectorState::SilentPrinterSelectorState(QObject *parent)
    : QObject(parent)
{
    connect(&getIt<SilentPrintModel>(), &SilentPrintModel::settingsChanged, this, &SilentPrinterSelectorState::changed);
}

bool SilentPrinterSelectorState::hasPrinter() const
{
    const auto &printer = getIt<SilentPrintModel>().settings().printer;
    return printer && !printer->name.isEmpty();
}

QString SilentPrinterSelectorState::label() const
{
    if (hasPrinter())
        return getIt<SilentPrintModel>().settings().printer->name;
    return getIt<LocalizationService>().translate(QStringLiteral("SETTINGS.SELECT_SILENT_PRINTER_BUTTON"));
}

QString SilentPrinterSelectorState::helpText() const
{
    return getIt<LocalizationService>().translate(QStringLiteral("SETTINGS.SILENT_PRINT_INFO")).replace(QStringLiteral("\\n"), QStringLiteral("\n"));
}
