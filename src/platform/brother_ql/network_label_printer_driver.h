#pragma once

#include "platform/brother_ql/ql_raster.h"
#include "platform/dns_sd_browser.h"
#include "platform/label_printer_driver.h"
#include "platform/log_sink.h"

#include <QSet>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

struct NetworkLabelPrinterOptions
{
    // The standard read-only community; printers set up with another one need it here.
    QByteArray snmpCommunity = QByteArrayLiteral("public");
    quint16 rawPort = 9100;
    quint16 snmpPort = 161;
    std::chrono::milliseconds connectTimeout{5000};
    std::chrono::milliseconds writeTimeout{15000};
    std::chrono::milliseconds snmpTimeout{1500};
    // How long the search waits for the network's announcements (DNS-SD) at most.
    std::chrono::milliseconds browseTimeout{2000};
};

// Brother QL label printers on the network, without a vendor SDK: each page is rendered here,
// encoded as the printer's raster command stream and sent over its raw TCP port; the printer's
// state comes from SNMP before each page. Bluetooth printers are not reachable from this desktop.
//
// The search asks the configured address and, where a DNS-SD browser is given, also lists the
// printers of the models asked for that announce themselves on the network.
//
// A printer address is an IP address or host name, optionally with ":port" for the raw port
// ("[v6]:port" for IPv6).
//
// A printer that gives no answer over SNMP costs one wait per station run, not one per question:
// the hosts that stayed silent are remembered, and only their print port is tried from then on.
// A job asks for the printer's state once.
class NetworkLabelPrinterDriver : public LabelPrinterDriver
{
public:
    // `addresses` gives the addresses discovery probes (the configured printer address);
    // without a browser nothing else is found.
    explicit NetworkLabelPrinterDriver(std::function<QStringList()> addresses, NetworkLabelPrinterOptions options = {},
                                       std::unique_ptr<DnsSdBrowser> browser = nullptr);

    QList<LabelPrinterModel> models() const override;
    QList<LabelMedia> labels(const LabelPrinterModel &model) const override;
    std::unique_ptr<LabelPrinterHandle> newPrinter() override;
    QCoro::Task<QList<NetLabelPrinter>> netPrinters(QStringList modelNames, NetSearch search = NetSearch::WithAnnouncements) override;
    QCoro::Task<QList<BluetoothLabelPrinter>> bluetoothPrinters(QStringList modelNames) override;

    // The print head of a model; nullopt for models this driver does not drive.
    static std::optional<QlHead> headOf(const LabelPrinterModel &model);
    // Where a label sits under the model's head; nullopt when the model does not take it.
    static std::optional<QlMedia> mediaOf(const LabelPrinterModel &model, int labelIndex);

    struct Endpoint
    {
        QString host;
        quint16 port = 0;
    };
    // "host", "host:port", "[v6]" or "[v6]:port"; nullopt for an empty or malformed address.
    static std::optional<Endpoint> parseAddress(const QString &address, quint16 defaultPort);

    // Hosts that did not answer over SNMP in this run; shared with the printers this driver makes.
    using SilentHosts = std::shared_ptr<QSet<QString>>;

private:
    // The printers of these models that announce themselves; never fails.
    QCoro::Task<QList<NetLabelPrinter>> announcedPrinters(QStringList modelNames);

    std::function<QStringList()> _addresses;
    NetworkLabelPrinterOptions _options;
    PlatformLog _log;
    SilentHosts _silent = std::make_shared<QSet<QString>>();
    std::unique_ptr<DnsSdBrowser> _browser;
};
