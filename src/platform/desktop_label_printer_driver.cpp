/*
 * Gives the station a label printer driver that knows the supported models and their tape sizes
 * but cannot print. Discovery logs that nothing was found and returns empty lists. Every handle
 * from newPrinter() is an UnconnectedHandle: its communication never starts and its print reports
 * a communication error code.
 */
#include "desktop_label_printer_driver.h"

namespace {
const QString tag = QStringLiteral("DesktopLabelPrinterDriver");

// Each operation fails without touching a device; setPrinterInfo accepts settings and keeps
// nothing.
class UnconnectedHandle : public LabelPrinterHandle
{
public:
    QCoro::Task<void> setPrinterInfo(LabelPrinterSettings) override { co_return; }
    QCoro::Task<bool> startCommunication() override
    {
        sinkLog(LogLevel::Error, tag, QStringLiteral("startCommunication(): no label printer driver on this desktop"));
        co_return false;
    }
    QCoro::Task<bool> endCommunication() override { co_return false; }
    QCoro::Task<LabelPrintStatus> printPdfFile(QString, int) override
    {
        LabelPrintStatus status;
        // Only the error code is set; every other status field keeps its default.
        status.errorCode = QStringLiteral("ERROR_COMMUNICATION_ERROR");
        co_return status;
    }
};
} // namespace

DesktopLabelPrinterDriver::DesktopLabelPrinterDriver()
    : _log(tag)
{
}

QList<LabelPrinterModel> DesktopLabelPrinterDriver::models() const
{
    // The models the station's settings can name; the paper values are this driver's label indices.
    return {
        {QStringLiteral("QL_710W"), 14},   {QStringLiteral("QL_720NW"), 14},  {QStringLiteral("QL_800"), 14},
        {QStringLiteral("QL_810W"), 14},   {QStringLiteral("QL_820NWB"), 14}, {QStringLiteral("QL_1100"), 25},
        {QStringLiteral("QL_1110NWB"), 25}, {QStringLiteral("QL_1115NWB"), 25}, {QStringLiteral("TD_2120N"), 0},
        {QStringLiteral("TD_2130N"), 0},   {QStringLiteral("TD_4550DNWB"), 0}, LabelPrinterModel::unsupported(),
    };
}

QList<LabelMedia> DesktopLabelPrinterDriver::labels(const LabelPrinterModel &model) const
{
    // This driver's label indices. The QL family all take 62 mm and 29 mm tape; the wide-head
    // models also take 102 mm. Other models are not driven here.
    QList<LabelMedia> narrow{
        {14, QStringLiteral("62 mm endless"), 62, 0},
        {15, QStringLiteral("62 x 29 mm"), 62, 29},
        {16, QStringLiteral("29 x 90 mm"), 29, 90},
    };
    // Any model whose name does not start with QL_ gets an empty list, e.g. TD_2120N or the
    // unsupported entry.
    if (!model.name.startsWith(QStringLiteral("QL_")))
        return {};
    // QL_1100, QL_1110NWB and QL_1115NWB match QL_11 and get the 102 mm tape as a fourth entry,
    // index 25, the same paper value models() gives them.
    if (model.name.startsWith(QStringLiteral("QL_11")))
        narrow.append({25, QStringLiteral("102 mm endless"), 102, 0});
    return narrow;
}

std::unique_ptr<LabelPrinterHandle> DesktopLabelPrinterDriver::newPrinter()
{
    // Every call gives a new handle, and none of them ever connects.
    return std::make_unique<UnconnectedHandle>();
}

QCoro::Task<QList<NetLabelPrinter>> DesktopLabelPrinterDriver::netPrinters(QStringList modelNames)
{
    // Names the requested models in the log, so an empty result can be traced to the missing
    // driver rather than to the network.
    _log.info(QStringLiteral("netPrinters(): no label printer driver on this desktop; no printers of ")
                                    + modelNames.join(QStringLiteral(", ")) + QStringLiteral(" found"));
    co_return QList<NetLabelPrinter>();
}

QCoro::Task<QList<BluetoothLabelPrinter>> DesktopLabelPrinterDriver::bluetoothPrinters(QStringList modelNames)
{
    _log.info(QStringLiteral("bluetoothPrinters(): no label printer driver on this desktop; no printers of ")
                                    + modelNames.join(QStringLiteral(", ")) + QStringLiteral(" found"));
    co_return QList<BluetoothLabelPrinter>();
}
