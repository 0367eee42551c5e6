/*
 * Finds, checks and prints to networked QL label printers. `NetworkLabelPrinterDriver` lists the
 * models and the labels each head takes, parses typed printer addresses, and searches the
 * configured addresses and, when asked, DNS-SD announcements. `newPrinter` hands out a
 * `NetworkLabelPrinterHandle`, which is given its settings first; `startCommunication` then checks
 * the printer is there, and `printPdfFile` renders a PDF page into a raster job on a worker, asks
 * the printer's state over SNMP once per handle and sends the job over a raw connection. Hosts
 * that gave no SNMP answer are recorded in the driver's `SilentHosts`, which every handle
 * receives, so later asks skip them.
 */
#include "network_label_printer_driver.h"

#include "base/exceptions.h"
#include "base/log_text.h"
#include "base/on_worker.h"
#include "platform/brother_ql/printer_snmp_status.h"
#include "platform/brother_ql/ql_error.h"
#include "platform/brother_ql/ql_label_renderer.h"
#include "platform/brother_ql/raw_print_connection.h"
#include "platform/brother_ql/snmp_client.h"
#include "platform/dns_sd_txt.h"

#include <QPdfDocument>
#include <QSet>
#include <algorithm>

namespace {
const QString tag = QStringLiteral("NetworkLabelPrinterDriver");

// The labels this driver prints on, by the driver's label index ("paperFormatId"), with where each
// sits under the head (300 dpi dots). The printable dots across and the die-cut lengths are the
// printer's documented print areas; the offset is the count of blank pins a raster line starts
// with before the printable dots (on the wide head the narrow rolls sit 44 pins further in).
struct LabelEntry
{
    LabelMedia label;
    int dotsAcross;
    int lengthDots; // 0 for endless tape
    int narrowOffset; // 720-pin head; -1: the narrow head does not take this label
    int wideOffset;   // 1296-pin head
};

// Built on first call and kept for the rest of the program.
const QList<LabelEntry> &labelTable()
{
    // Worked row: the 62 x 29 mm label is 696 dots across and 271 long, and starts after 12 blank
    // pins on the narrow head and 56 on the wide one, 44 further in. Row 25 has -1 for the narrow
    // head, so `labels()` leaves it out and `mediaOf` gives nothing for it there.
    static const QList<LabelEntry> table{
        {{14, QStringLiteral("62 mm endless"), 62, 0}, 696, 0, 12, 56},
        {{15, QStringLiteral("62 x 29 mm"), 62, 29}, 696, 271, 12, 56},
        {{16, QStringLiteral("29 x 90 mm"), 29, 90}, 306, 991, 6, 50},
        {{25, QStringLiteral("102 mm endless"), 102, 0}, 1164, 0, -1, 56},
    };
    return table;
}

// Lists a model's labels as "index = name" for the log line about an unknown label; a narrow-head
// model gives "14 = 62 mm endless, 15 = 62 x 29 mm, 16 = 29 x 90 mm". A driver with no address
// source is built only to reach `labels()`, which reads just the table and the model.
QString labelIndices(const LabelPrinterModel &model)
{
    QStringList indices;
    for (const LabelMedia &label : NetworkLabelPrinterDriver({}).labels(model))
        indices.append(QString::number(label.index) + QStringLiteral(" = ") + label.name);
    return indices.join(QStringLiteral(", "));
}

// A failed status: only the error code is set, the rest stays as a default `LabelPrintStatus`
// holds it.
LabelPrintStatus statusWith(const QString &code)
{
    LabelPrintStatus status;
    status.errorCode = code;
    return status;
}

using SnmpValues = QHash<QString, Snmp::Value>;

// `values` is empty both when the host did not answer now and when it was not asked at all;
// `silentBefore` tells these two apart.
struct SnmpAnswer
{
    std::optional<SnmpValues> values;
    bool silentBefore = false; // not asked: the host gave no answer earlier in this run
};

// Asks the printer over SNMP, unless it stayed silent before: a printer without SNMP costs one
// wait per run. One that gives no answer now is remembered as silent.
QCoro::Task<SnmpAnswer> askUnlessSilent(NetworkLabelPrinterOptions options, NetworkLabelPrinterDriver::SilentHosts silent, QString host,
                                        QStringList oids)
{
    if (silent->contains(host))
        co_return SnmpAnswer{std::nullopt, true};
    const SnmpClient snmp(options.snmpCommunity, options.snmpPort, options.snmpTimeout);
    std::optional<SnmpValues> values = co_await snmp.get(host, oids);
    // A host with no answer within `options.snmpTimeout` joins the shared set, so the next ask for
    // it returns at once with `silentBefore` set.
    if (!values)
        silent->insert(host);
    co_return SnmpAnswer{std::move(values), false};
}

struct RenderedJob
{
    QByteArray job;
    int lines = 0;
};

// The page as the printer's raster job. Runs on a worker thread: it owns all it uses.
RenderedJob renderJob(const QString &path, int page, const QlMedia &media, const QlHead &head, const QlRenderOptions &render,
                      const QlJobOptions &options)
{
    QPdfDocument document;
    const QPdfDocument::Error loaded = document.load(path);
    // A load failure throws `StationException` carrying Qt's error number.
    if (loaded != QPdfDocument::Error::None)
        throw StationException(QStringLiteral("The document could not be read (error %1)").arg(int(loaded)));
    // The caller counts pages from 1, the renderer from 0. The line count is the rendered image's
    // height and is used only in the log.
    const QImage label = QlLabelRenderer::render(document, page - 1, media, render);
    return RenderedJob{QlRaster::encode(label, head, media, options), label.height()};
}

// A handle for one printer: it keeps the settings it was last given, a copy of the driver's
// options and the driver's `SilentHosts`.
class NetworkLabelPrinterHandle : public LabelPrinterHandle
{
public:
    NetworkLabelPrinterHandle(NetworkLabelPrinterOptions options, NetworkLabelPrinterDriver::SilentHosts silent)
        : _options(std::move(options))
        , _log(tag)
        , _silent(std::move(silent))
    {
    }

    QCoro::Task<void> setPrinterInfo(LabelPrinterSettings settings) override
    {
        // `startCommunication` and `printPdfFile` read the address, model, label and print options
        // from these settings, so this must be called before them.
        _settings = settings;
        co_return;
    }

    QCoro::Task<bool> startCommunication() override
    {
        // An empty or malformed address throws here, whereas `printPdfFile` reports the same case
        // as a status.
        const auto endpoint = NetworkLabelPrinterDriver::parseAddress(_settings.ipAddress, _options.rawPort);
        if (!endpoint) {
            _log.error(QStringLiteral("startCommunication(): no printer address: none is set, or no printer was found there"));
            throw StationException(QStringLiteral("No label printer address"));
        }
        // Pages go over a connection of their own each; here only whether the printer is there.
        const QStringList oids{PrinterSnmpStatus::sysDescrOid};
        // Only the system description is asked; any answer counts as the printer being there and
        // no connection is tried. A host silent to SNMP, now or before, falls through to a TCP
        // probe of the print port.
        const SnmpAnswer answer = co_await askUnlessSilent(_options, _silent, endpoint->host, oids);
        if (answer.values) {
            _log.info(QStringLiteral("startCommunication(): %1 answers: %2").arg(endpoint->host, PrinterSnmpStatus::fromValues(*answer.values).description));
            co_return true;
        }
        const auto probe = co_await RawPrintConnection::probe(endpoint->host, endpoint->port, _options.connectTimeout);
        if (!probe.ok) {
            _log.error(QStringLiteral("startCommunication(): the label printer is not reachable: ") + probe.error);
            throw StationException(QStringLiteral("Label printer not reachable: ") + probe.error);
        }
        _log.info(QStringLiteral("startCommunication(): %1:%2 accepts connections (no status over SNMP)").arg(endpoint->host).arg(endpoint->port));
        co_return true;
    }

    // Nothing stays open between calls, so ending has nothing to close.
    QCoro::Task<bool> endCommunication() override { co_return true; }

    // Reports the failures it checks as error statuses instead of throwing: no QL head, a label
    // the head does not take, no address, an unrenderable page, a printer-side error, a loaded
    // label of another width, a failed send. A default `LabelPrintStatus` means the page was sent.
    QCoro::Task<LabelPrintStatus> printPdfFile(QString path, int page) override
    {
        // Head and label are checked before anything is rendered. For example, a QL_810W with
        // label 25 has a narrow head, `mediaOf` gives nothing, and the status is
        // `unsupportedMedia`.
        const auto head = NetworkLabelPrinterDriver::headOf(_settings.model);
        const auto media = NetworkLabelPrinterDriver::mediaOf(_settings.model, _settings.labelIndex);
        if (!head) {
            _log.error(QStringLiteral("printPdfFile(): this driver prints on QL models only, not on %1").arg(_settings.model.displayName()));
            co_return statusWith(QlError::unsupportedMedia);
        }
        if (!media) {
            _log.error(QStringLiteral("printPdfFile(): the %1 takes no label %2 (its labels: %3)")
                           .arg(_settings.model.displayName())
                           .arg(_settings.labelIndex)
                           .arg(labelIndices(_settings.model)));
            co_return statusWith(QlError::unsupportedMedia);
        }
        const auto endpoint = NetworkLabelPrinterDriver::parseAddress(_settings.ipAddress, _options.rawPort);
        if (!endpoint) {
            _log.error(QStringLiteral("printPdfFile(): no printer address in the settings"));
            co_return statusWith(QlError::noAddress);
        }

        // Rendered on a worker: the door keeps taking scans while a label is prepared.
        const QlRenderOptions render{_settings.printMode, _settings.align, _settings.orientation};
        const QlJobOptions jobOptions{_settings.autoCut};
        // The lambda captures copies of the path, page, media, head and options, so the worker
        // touches none of this handle's members while the coroutine waits.
        QCoro::Task<RenderedJob> rendering = onWorker([path, page, media = *media, head = *head, render, jobOptions] {
            return renderJob(path, page, media, head, render, jobOptions);
        });
        RenderedJob rendered;
        // An exception caught as `QuorvelError` from loading or rendering becomes
        // `fileNotSupported` instead of leaving the coroutine.
        try {
            rendered = co_await std::move(rendering);
        } catch (const QuorvelError &e) {
            _log.error(QStringLiteral("printPdfFile(): page %1 cannot be printed: %2").arg(page).arg(e.message()));
            co_return statusWith(QlError::fileNotSupported);
        }
        const QByteArray &job = rendered.job;
        const int lines = rendered.lines;

        // The printer answers nothing on its print port, so its state is asked for over SNMP
        // before the job's first page; the later pages go on that answer.
        std::optional<SnmpValues> values;
        // Only the first page of a handle asks. `_stateAsked` is set even when no answer came, so
        // later pages are neither checked nor delayed by another SNMP wait.
        if (!_stateAsked) {
            const QStringList oids = PrinterSnmpStatus::statusOids();
            const SnmpAnswer answer = co_await askUnlessSilent(_options, _silent, endpoint->host, oids);
            _stateAsked = true;
            values = answer.values;
            if (answer.silentBefore)
                _log.info(QStringLiteral("printPdfFile(): printer status unknown (%1 gave no SNMP answer before); printing anyway").arg(endpoint->host));
            else if (!values)
                _log.info(QStringLiteral("printPdfFile(): printer status unknown (no SNMP answer from %1 within %2 ms); printing anyway")
                              .arg(endpoint->host)
                              .arg(_options.snmpTimeout.count()));
        }
        // `values` is only set on the first page, so these checks run at most once per handle. A
        // printer-side error code or a loaded label whose name contradicts the configured width
        // stops the page before it is sent; without an answer the page goes unchecked.
        if (values) {
            const PrinterSnmpStatus status = PrinterSnmpStatus::fromValues(*values);
            _log.info(QStringLiteral("printPdfFile(): printer status: ") + status.summary());
            const QString error = status.errorCode();
            if (error != LabelPrintStatus::noError) {
                _log.error(QStringLiteral("printPdfFile(): page %1 not sent: the printer reports %2").arg(page).arg(error));
                co_return statusWith(error);
            }
            if (PrinterSnmpStatus::mediaContradicts(status.mediaName, media->widthMm)) {
                _log.error(QStringLiteral("printPdfFile(): page %1 not sent: the printer holds \"%2\", the settings name %3 mm")
                               .arg(page)
                               .arg(logValue(status.mediaName))
                               .arg(media->widthMm));
                co_return statusWith(QlError::wrongLabel);
            }
        }

        // Each page opens its own connection. A failure to connect or write within the timeouts
        // becomes the communication status.
        const auto sent = co_await RawPrintConnection::send(endpoint->host, endpoint->port, job, _options.connectTimeout, _options.writeTimeout);
        if (!sent.ok) {
            _log.error(QStringLiteral("printPdfFile(): page %1 not printed: %2").arg(page).arg(sent.error));
            co_return statusWith(QlError::communication);
        }
        _log.info(QStringLiteral("printPdfFile(): page %1 sent to %2:%3 (%4 raster lines, %5 bytes)")
                      .arg(page)
                      .arg(endpoint->host)
                      .arg(endpoint->port)
                      .arg(lines)
                      .arg(job.size()));
        co_return LabelPrintStatus();
    }

private:
    NetworkLabelPrinterOptions _options;
    PlatformLog _log;
    NetworkLabelPrinterDriver::SilentHosts _silent;
    LabelPrinterSettings _settings;
    // This job's pages share one answer about the printer's state.
    bool _stateAsked = false;
};
} // namespace

// `addresses` supplies the typed printer addresses at each search and may be empty, meaning none.
// Without a browser no announcements are searched.
NetworkLabelPrinterDriver::NetworkLabelPrinterDriver(std::function<QStringList()> addresses, NetworkLabelPrinterOptions options,
                                                     std::unique_ptr<DnsSdBrowser> browser)
    : _addresses(std::move(addresses))
    , _options(std::move(options))
    , _log(tag)
    , _browser(std::move(browser))
{
}

// The TD models have no QL head, so `labels()` lists nothing for them and `printPdfFile` answers
// `unsupportedMedia`.
QList<LabelPrinterModel> NetworkLabelPrinterDriver::models() const
{
    // The models the station's settings can name; the paper values are this driver's label indices.
    // The QL-800 and QL-1100 connect over USB only.
    return {
        {QStringLiteral("QL_710W"), 14},   {QStringLiteral("QL_720NW"), 14},  {QStringLiteral("QL_800"), 14, false},
        {QStringLiteral("QL_810W"), 14},   {QStringLiteral("QL_820NWB"), 14}, {QStringLiteral("QL_1100"), 25, false},
        {QStringLiteral("QL_1110NWB"), 25}, {QStringLiteral("QL_1115NWB"), 25}, {QStringLiteral("TD_2120N"), 0},
        {QStringLiteral("TD_2130N"), 0},   {QStringLiteral("TD_4550DNWB"), 0}, LabelPrinterModel::unsupported(),
    };
}

std::optional<QlHead> NetworkLabelPrinterDriver::headOf(const LabelPrinterModel &model)
{
    if (!model.name.startsWith(QStringLiteral("QL_")))
        return std::nullopt;
    // Names starting "QL_11" get the wide 1296-pin head, other "QL_" names the narrow 720-pin one,
    // and anything else gets none.
    return model.name.startsWith(QStringLiteral("QL_11")) ? QlHead::wide() : QlHead::narrow();
}

QList<LabelMedia> NetworkLabelPrinterDriver::labels(const LabelPrinterModel &model) const
{
    const auto head = headOf(model);
    QList<LabelMedia> result;
    if (!head)
        return result;
    for (const LabelEntry &entry : labelTable()) {
        // Heads are told apart by pin count. Rows with a negative narrow offset are dropped for a
        // narrow head; a wide head takes every row.
        if (head->pins == QlHead::narrow().pins && entry.narrowOffset < 0)
            continue;
        result.append(entry.label);
    }
    return result;
}

std::optional<QlMedia> NetworkLabelPrinterDriver::mediaOf(const LabelPrinterModel &model, int labelIndex)
{
    const auto head = headOf(model);
    if (!head)
        return std::nullopt;
    const bool wide = head->pins == QlHead::wide().pins;
    for (const LabelEntry &entry : labelTable()) {
        if (entry.label.index != labelIndex)
            continue;
        // The index picks the row and the head picks the offset. For example, label 16 on a
        // QL_1110NWB gives 29 x 90 mm, 306 by 991 dots, starting after 50 pins.
        const int offset = wide ? entry.wideOffset : entry.narrowOffset;
        if (offset < 0)
            return std::nullopt;
        return QlMedia{entry.label.widthMm, entry.label.lengthMm, entry.dotsAcross, entry.lengthDots, offset};
    }
    return std::nullopt;
}

// Accepts "host", "host:port", "[v6]" and "[v6]:port"; text with more than one colon and no
// brackets is taken whole as an IPv6 host. The port defaults to `defaultPort`, so "printer:9101"
// gives host "printer" and port 9101.
std::optional<NetworkLabelPrinterDriver::Endpoint> NetworkLabelPrinterDriver::parseAddress(const QString &address, quint16 defaultPort)
{
    const QString text = address.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    QString host = text;
    QString port;
    if (text.startsWith(QLatin1Char('['))) {
        const qsizetype close = text.indexOf(QLatin1Char(']'));
        if (close < 0)
            return std::nullopt;
        host = text.mid(1, close - 1);
        const QString rest = text.mid(close + 1);
        if (!rest.isEmpty()) {
            if (!rest.startsWith(QLatin1Char(':')))
                return std::nullopt;
            port = rest.mid(1);
        }
    } else if (text.count(QLatin1Char(':')) == 1) {
        host = text.section(QLatin1Char(':'), 0, 0);
        port = text.section(QLatin1Char(':'), 1);
    } // more colons: a bare IPv6 address
    // An empty host such as ":9100" or "[]", or one with an inner space, is refused; the text was
    // trimmed, so outer spaces do not count.
    if (host.isEmpty() || host.contains(QLatin1Char(' ')))
        return std::nullopt;
    Endpoint endpoint{host, defaultPort};
    // Only a port that was written is checked: 0, non-numbers and values above 65535 are refused.
    if (!port.isNull()) {
        bool ok = false;
        endpoint.port = port.toUShort(&ok);
        if (!ok || endpoint.port == 0)
            return std::nullopt;
    }
    return endpoint;
}

std::unique_ptr<LabelPrinterHandle> NetworkLabelPrinterDriver::newPrinter()
{
    // Each handle gets a copy of the options and the driver's `SilentHosts`.
    return std::make_unique<NetworkLabelPrinterHandle>(_options, _silent);
}

namespace {
// The first of `names` that the text names, without case; empty for none.
QString namedIn(const QStringList &names, const QString &text)
{
    // Names are tried in list order and the first one contained wins, which is why `netPrinters`
    // sorts its known names longest first.
    for (const QString &name : names) {
        if (!name.isEmpty() && text.contains(name, Qt::CaseInsensitive))
            return name;
    }
    return QString();
}

// One printer at one place: the host as written, without case, and its print port.
QString placeOf(const NetworkLabelPrinterDriver::Endpoint &endpoint)
{
    // Keys the seen set, so a place typed twice, or typed and also announced, is searched once;
    // "Printer" and "printer" on the same port give the same key.
    return endpoint.host.toLower() + QLatin1Char('/') + QString::number(endpoint.port);
}

const QString pdlDatastream = QStringLiteral("_pdl-datastream._tcp");
const QString lpdPrinter = QStringLiteral("_printer._tcp");
} // namespace

// Typed addresses come first in the result, in their order, followed by announced printers at
// places not already found. A typed address is identified over SNMP, or else accepted if its print
// port takes connections.
QCoro::Task<QList<NetLabelPrinter>> NetworkLabelPrinterDriver::netPrinters(QStringList modelNames, NetSearch search)
{
    // Started first: the network's announcements come in while the typed address is asked.
    std::optional<QCoro::Task<QList<NetLabelPrinter>>> announcing;
    if (search == NetSearch::WithAnnouncements)
        announcing.emplace(announcedPrinters(modelNames));

    QList<NetLabelPrinter> found;
    QStringList known;
    for (const LabelPrinterModel &model : models()) {
        if (model != LabelPrinterModel::unsupported())
            known.append(model.displayName());
    }
    // Longer names first, so "QL-1110NWB" is not taken for a shorter name it contains.
    std::sort(known.begin(), known.end(), [](const QString &a, const QString &b) { return a.size() > b.size(); });

    QSet<QString> seen;
    const QStringList addresses = _addresses ? _addresses() : QStringList();
    for (const QString &address : addresses) {
        if (address.trimmed().isEmpty())
            continue;
        const auto endpoint = parseAddress(address, _options.rawPort);
        if (!endpoint) {
            _log.error(QStringLiteral("netPrinters(): not a printer address: ") + address);
            continue;
        }
        if (seen.contains(placeOf(*endpoint)))
            continue;
        seen.insert(placeOf(*endpoint));
        // A printer that does not name its model is taken as the one model asked for (the print
        // path asks for the configured one); asked for several, its model stays unknown.
        const QString assumed = modelNames.size() == 1 ? modelNames.first() : QString();
        const QStringList oids = PrinterSnmpStatus::identityOids();
        const SnmpAnswer answer = co_await askUnlessSilent(_options, _silent, endpoint->host, oids);
        // The identity joins device description, description and name. A printer naming an asked
        // model gets that model. One naming another known model, such as "QL-1110NWB" when
        // "QL-820NWB" was asked, is skipped. One naming none gets `assumed`.
        if (answer.values) {
            const PrinterSnmpStatus status = PrinterSnmpStatus::fromValues(*answer.values);
            const QString identity = QStringList{status.deviceDescription, status.description, status.name}.join(QLatin1Char(' '));
            QString model = namedIn(modelNames, identity);
            if (model.isEmpty()) {
                const QString other = namedIn(known, identity);
                if (!other.isEmpty()) {
                    _log.info(QStringLiteral("netPrinters(): %1 is a %2, not one of %3").arg(address, logValue(other), modelNames.join(QStringLiteral(", "))));
                    continue;
                }
                _log.info(QStringLiteral("netPrinters(): %1 does not name its model (\"%2\"); taken as %3")
                              .arg(address, logValue(identity.simplified()), assumed.isEmpty() ? QStringLiteral("unknown") : assumed));
                model = assumed;
            }
            // The entry keeps the address as typed, only trimmed, together with the SNMP name and
            // location.
            found.append(NetLabelPrinter{model, QString(), address.trimmed(), QString(), status.name, status.location});
            continue;
        }
        // Without SNMP, a printer whose print port accepts a TCP connection is kept with the
        // assumed model, possibly empty; one that does not is only logged.
        const auto probe = co_await RawPrintConnection::probe(endpoint->host, endpoint->port, _options.connectTimeout);
        if (probe.ok) {
            _log.info(QStringLiteral("netPrinters(): %1 accepts print jobs but gives no status over SNMP; taken as %2")
                          .arg(address, assumed.isEmpty() ? QStringLiteral("unknown") : assumed));
            found.append(NetLabelPrinter{assumed, QString(), address.trimmed(), QString(), QString(), QString()});
        } else {
            _log.info(QStringLiteral("netPrinters(): no printer at %1: %2").arg(address, probe.error));
        }
    }

    if (!announcing)
        co_return found;
    // The announcement search started at the top is awaited only now. Announced printers whose
    // address parses to a place already seen are dropped, so a typed address wins over its own
    // announcement.
    const QList<NetLabelPrinter> announced = co_await std::move(*announcing);
    for (const NetLabelPrinter &printer : announced) {
        const auto endpoint = parseAddress(printer.ipAddress, _options.rawPort);
        if (!endpoint || seen.contains(placeOf(*endpoint)))
            continue;
        seen.insert(placeOf(*endpoint));
        found.append(printer);
    }
    co_return found;
}

// Browses for raw printing and LPD services within `browseTimeout` and turns each announcing host
// whose model matches into one entry. Without a browser, or when browsing throws, the list is
// empty.
QCoro::Task<QList<NetLabelPrinter>> NetworkLabelPrinterDriver::announcedPrinters(QStringList modelNames)
{
    QList<NetLabelPrinter> printers;
    if (!_browser)
        co_return printers;
    QList<DnsSdService> services;
    QString unavailable;
    // GCC 12 mishandles a co_return inside a handler: the reason is taken out first.
    try {
        const QStringList types{pdlDatastream, lpdPrinter};
        services = co_await _browser->browse(types, _options.browseTimeout);
    } catch (const std::exception &e) {
        unavailable = exceptionText(e);
    }
    if (!unavailable.isEmpty()) {
        _log.info(QStringLiteral("netPrinters(): no printers from the network's announcements: ") + unavailable);
        co_return printers;
    }
    // One entry per printer: a printer announces itself once per type and per address family.
    // Its raw port is the one announced for raw printing, and an IPv4 address needs no scope.
    std::stable_sort(services.begin(), services.end(), [](const DnsSdService &a, const DnsSdService &b) {
        // The rank is 0 for raw over IPv4, 1 for raw over IPv6, 2 for LPD over IPv4 and 3 for LPD
        // over IPv6. The sort is stable, so the first entry kept per host has the lowest rank, in
        // the browser's order within it.
        const auto rank = [](const DnsSdService &s) { return (s.type == pdlDatastream ? 0 : 2) + (s.address.contains(QLatin1Char(':')) ? 1 : 0); };
        return rank(a) < rank(b);
    });
    QSet<QString> hosts;
    int otherModels = 0;
    for (const DnsSdService &service : std::as_const(services)) {
        // Hosts are compared without case. An entry without an address is skipped without marking
        // its host, so a later entry of that host can still be used.
        if (service.address.isEmpty() || hosts.contains(service.host.toLower()))
            continue;
        hosts.insert(service.host.toLower());
        const DnsSdTxt txt = DnsSdTxt::parse(service.txt);
        // The model comes from the TXT record's printer model, or from the service name when that
        // is empty, and must contain one of the asked names.
        const QString described = txt.printerModel().isEmpty() ? service.name : txt.printerModel();
        const QString model = namedIn(modelNames, described);
        if (model.isEmpty()) {
            ++otherModels;
            continue;
        }
        // Only a raw service supplies the port; an LPD entry, or a raw one announcing port 0, uses
        // the configured raw port. A raw service on `rawPort` gives the bare host, any other port
        // gives "host:port", and IPv6 hosts are bracketed so `parseAddress` can split them.
        const quint16 port = service.type == pdlDatastream && service.port != 0 ? service.port : _options.rawPort;
        const QString host = service.address.contains(QLatin1Char(':')) ? QLatin1Char('[') + service.address + QLatin1Char(']') : service.address;
        const QString address = port == _options.rawPort ? host : host + QLatin1Char(':') + QString::number(port);
        QString node = service.host;
        // The ".local" suffix is matched without case and its 6 characters are cut to give the
        // entry's name.
        if (node.endsWith(QStringLiteral(".local"), Qt::CaseInsensitive))
            node.chop(6);
        _log.info(QStringLiteral("netPrinters(): %1 announces itself at %2 as \"%3\"").arg(node, address, described));
        printers.append(NetLabelPrinter{model, QString(), address, QString(), node, QString()});
    }
    if (otherModels > 0)
        _log.info(QStringLiteral("netPrinters(): %1 other printers announced, none of %2").arg(otherModels).arg(modelNames.join(QStringLiteral(", "))));
    co_return printers;
}

QCoro::Task<QList<BluetoothLabelPrinter>> NetworkLabelPrinterDriver::bluetoothPrinters(QStringList modelNames)
{
    // Finishes with an empty list after one log line; no Bluetooth search is made.
    _log.info(QStringLiteral("bluetoothPrinters(): this desktop has no Bluetooth label printers; no printers of ")
              + modelNames.join(QStringLiteral(", ")) + QStringLiteral(" found"));
    co_return QList<BluetoothLabelPrinter>();
}
