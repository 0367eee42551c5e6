/*
 * Builds the fallback label printer settings field by field, fresh on each call.
 */
#include "my_config.h"

BrotherSettings MyConfig::brotherSettings()
{
    BrotherSettings settings;
    settings.model = LabelPrinterModel::unsupported();
    settings.connectionTyp = LabelPort::BLUETOOTH;
    // Left empty, so callers can tell that no Bluetooth address has been set.
    settings.printerAddress = std::nullopt;
    settings.printMode = LabelPrintMode::FIT_TO_PAPER;
    settings.autoCut = true;
    settings.alignment = LabelAlign::CENTER;
    settings.orientation = LabelOrientation::PORTRAIT;
    settings.paperFormatId = QStringLiteral("14");
    return settings;
}
