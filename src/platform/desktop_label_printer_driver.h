#pragma once

#include "platform/label_printer_driver.h"
#include "platform/log_sink.h"

// This desktop has no label printer driver: discovery finds nothing and says so in the log, and a
// handle cannot connect, so a print ends with the station's print failure instead of a pretended
// success.
class DesktopLabelPrinterDriver : public LabelPrinterDriver
{
public:
    DesktopLabelPrinterDriver();
    QList<LabelPrinterModel> models() const override;
    QList<LabelMedia> labels(const LabelPrinterModel &model) const override;
    std::unique_ptr<LabelPrinterHandle> newPrinter() override;
    QCoro::Task<QList<NetLabelPrinter>> netPrinters(QStringList modelNames) override;
    QCoro::Task<QList<BluetoothLabelPrinter>> bluetoothPrinters(QStringList modelNames) override;

private:
    PlatformLog _log;
};
