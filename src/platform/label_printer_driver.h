#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <qcoro/qcorotask.h>

// The label printer driver as the station needs it: discovery of network and Bluetooth
// printers, a printer handle that takes a settings record, opens a connection and prints one page
// of a PDF file at a time. Enumerator names are the names stored in the label printer settings.

enum class LabelPort { USB, BLUETOOTH, NET, BLE, FILE };
enum class LabelPrintMode { ORIGINAL, FIT_TO_PAGE, SCALE, FIT_TO_PAPER };
enum class LabelAlign { LEFT, CENTER, RIGHT };
enum class LabelOrientation { PORTRAIT, LANDSCAPE };

// One entry of the driver's model list. Names use underscores ("QL_820NWB").
struct LabelPrinterModel
{
    QString name;
    int defaultPaper = 0;
    // False for a model with no network interface (USB only): never found on the network.
    bool network = true;

    bool operator==(const LabelPrinterModel &) const = default;
    // The name as people write it: every underscore a hyphen ("QL-820NWB").
    QString displayName() const { return QString(name).replace(QLatin1Char('_'), QLatin1Char('-')); }
    static LabelPrinterModel unsupported() { return {QStringLiteral("UNSUPPORTED"), 0}; }
};

// What the driver needs to reach and drive one printer.
struct LabelPrinterSettings
{
    LabelPrinterModel model = LabelPrinterModel::unsupported();
    LabelPort port = LabelPort::BLUETOOTH;
    QString ipAddress;
    QString macAddress;
    LabelPrintMode printMode = LabelPrintMode::FIT_TO_PAPER;
    LabelOrientation orientation = LabelOrientation::PORTRAIT;
    LabelAlign align = LabelAlign::CENTER;
    bool autoCut = true;
    // The driver's label (paper) index; -1 for none.
    int labelIndex = -1;
};

// One kind of label a model takes. `index` is the driver's label index, the number stored as
// "paperFormatId".
struct LabelMedia
{
    int index = -1;
    QString name; // as people say it: "62 mm endless", "62 x 29 mm"
    int widthMm = 0;
    int lengthMm = 0; // 0 for endless tape

    bool operator==(const LabelMedia &) const = default;
    bool endless() const { return lengthMm == 0; }
};

struct NetLabelPrinter
{
    QString modelName;
    QString serialNumber;
    QString ipAddress;
    QString macAddress;
    QString nodeName;
    QString location;
};

struct BluetoothLabelPrinter
{
    QString modelName;
    QString macAddress;
};

// The driver's answer to one printed page.
struct LabelPrintStatus
{
    static inline const QString noError = QStringLiteral("ERROR_NONE");
    QString errorCode = noError;
    bool isError() const { return errorCode != noError; }
};

// One printer handle; a new one per print. Failures of the driver itself throw.
class LabelPrinterHandle
{
public:
    virtual ~LabelPrinterHandle() = default;
    virtual QCoro::Task<void> setPrinterInfo(LabelPrinterSettings settings) = 0;
    // The driver's answer: true when the connection is open.
    virtual QCoro::Task<bool> startCommunication() = 0;
    virtual QCoro::Task<bool> endCommunication() = 0;
    // Pages count from 1.
    virtual QCoro::Task<LabelPrintStatus> printPdfFile(QString path, int page) = 0;
};

class LabelPrinterDriver
{
public:
    virtual ~LabelPrinterDriver() = default;
    // In the driver's order; contains the "UNSUPPORTED" model.
    virtual QList<LabelPrinterModel> models() const = 0;
    // The labels the model takes, in the order a person would pick from; empty for a model this
    // driver cannot print on.
    virtual QList<LabelMedia> labels(const LabelPrinterModel &model) const = 0;
    virtual std::unique_ptr<LabelPrinterHandle> newPrinter() = 0;
    // Where a search on the network looks: the typed address only (the print path, which prints
    // to that address anyway and must not wait for the network's announcements), or also the
    // printers that announce themselves (the settings' "Suchen").
    enum class NetSearch { TypedAddress, WithAnnouncements };
    // Model names in hyphen form.
    virtual QCoro::Task<QList<NetLabelPrinter>> netPrinters(QStringList modelNames, NetSearch search = NetSearch::WithAnnouncements) = 0;
    // The names (hyphen form) a search on the network asks for: the models this driver prints on
    // that have a network interface.
    QStringList networkModelNames() const;
    virtual QCoro::Task<QList<BluetoothLabelPrinter>> bluetoothPrinters(QStringList modelNames) = 0;
};

QString labelPortName(LabelPort value);
QString labelPrintModeName(LabelPrintMode value);
QString labelAlignName(LabelAlign value);
QString labelOrientationName(LabelOrientation value);
QString toString(const NetLabelPrinter &printer);
QString toString(const BluetoothLabelPrinter &printer);
