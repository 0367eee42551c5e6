#pragma once

#include "base/codecs.h"
#include "platform/label_printer_driver.h"

#include <QList>
#include <QString>
#include <optional>

// The label printer settings, stored as one JSON object under "brother_settings".
struct BrotherSettings
{
    LabelPrinterModel model = LabelPrinterModel::unsupported();
    LabelPort connectionTyp = LabelPort::BLUETOOTH;
    std::optional<QString> printerAddress;
    LabelPrintMode printMode = LabelPrintMode::FIT_TO_PAPER;
    bool autoCut = true;
    LabelAlign alignment = LabelAlign::CENTER;
    LabelOrientation orientation = LabelOrientation::PORTRAIT;
    QString paperFormatId = QStringLiteral("14");

    bool operator==(const BrotherSettings &) const = default;

    // Exactly the eight keys in their order; the model in hyphen form.
    Json toJson() const;
    // Unknown enumeration texts read as the documented fallbacks; keys that are missing keep the
    // defaults given. The model is matched against the driver's model list. Throws TypeError when
    // the value is not an object or a key holds the wrong kind of value.
    static BrotherSettings fromJson(const Json &json, const QList<LabelPrinterModel> &models,
                                    const BrotherSettings &defaults);
    // A network label printer the driver can print on: an address, a model it drives and a label
    // that model takes. Only then is label printing offered as a print mode.
    bool usableNetworkPrinter(const LabelPrinterDriver &driver) const;
    // The model named at the start of the text (after the first "Brother", trimmed), or UNSUPPORTED.
    static LabelPrinterModel matchModel(const QString &text, const QList<LabelPrinterModel> &models);
};
