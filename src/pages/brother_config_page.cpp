/*
 * Holds the state of the network label printer page. The constructor lists the models the driver
 * has labels for and starts load, which takes the settings from BrotherModel or, failing that,
 * from the settings service, then switches to Ready. Every valid edit goes through store, which
 * marks the connection as network, hands the settings to BrotherModel at once and writes them to
 * the store without waiting. Search and test print are coroutines that start only in Ready and
 * switch the mode while they run; the view reads everything through properties notified by
 * settingsChanged, foundChanged and modeChanged.
 */
#include "brother_config_page.h"

#include "base/exceptions.h"
#include "config/my_config.h"
#include "di/locator.h"
#include "modules/printing/label_test_document.h"
#include "platform/label_printer_driver.h"
#include "services/hardware/brother_service.h"
#include "services/local/navigation_service.h"
#include "services/local/snackbar_service.h"
#include "services/quorvel/localization_service.h"
#include "services/settings/brother_settings_service.h"
#include "states/brother_model.h"

#include <QHostAddress>
#include <QPointer>
#include <QRegularExpression>

BrotherConfigPageState::BrotherConfigPageState(QObject *parent)
    : QObject(parent)
    , Loggable(QStringLiteral("BrotherConfigPage"))
    , _driver(getIt<LabelPrinterDriver>())
    , _settingsService(getIt<BrotherSettingsService>())
    , _model(getIt<BrotherModel>())
    , _brother(getIt<BrotherService>())
    , _navigation(getIt<NavigationService>())
    , _snackbar(getIt<SnackbarService>())
    , _l10n(getIt<LocalizationService>())
{
    log(QStringLiteral("initState()"));
    // Only models this station can drive are offered; a stored other one shows no value.
    for (const LabelPrinterModel &model : _driver.models())
        if (!_driver.labels(model).isEmpty())
            _modelItems.append({model.name, model.displayName()});
    // Runs detached from the constructor, so the mode stays Loading until the settings are in.
    startDetached(QStringLiteral("load"), load());
}

BrotherConfigPageState::~BrotherConfigPageState()
{
    log(QStringLiteral("dispose()"));
}

QString BrotherConfigPageState::translate(const QString &key) const
{
    return _l10n.translate(key);
}

void BrotherConfigPageState::setMode(Mode mode)
{
    if (_mode == mode)
        return;
    _mode = mode;
    Q_EMIT modeChanged();
}

QCoro::Task<void> BrotherConfigPageState::load()
{
    QPointer<BrotherConfigPageState> self(this);
    // The configured defaults are what the page edits when the store read below throws; the error
    // is then shown as a snackbar.
    BrotherSettings settings = MyConfig::brotherSettings();
    // Settings already held by the model win over the store.
    if (_model.settings()) {
        settings = *_model.settings();
    } else {
        // The model could not read them at start (or has not yet): ask the store again, so a
        // damaged value is named here and the first change writes a sound one.
        try {
            settings = co_await _settingsService.getBrotherSettings();
        } catch (const std::exception &e) {
            // Checked inside the catch too, since the failed await may resume after the page is
            // gone.
            if (!self)
                co_return;
            logError(QStringLiteral("load(): Ex: ") + exceptionText(e));
            _snackbar.showSnackBar(exceptionText(e), true);
        }
        if (!self)
            co_return;
    }
    _settings = settings;
    // An absent address becomes empty text, which canTestPrint reads as no printer.
    _address = settings.printerAddress.value_or(QString());
    log(QStringLiteral("load(): ") + jsonToText(settings.toJson()));
    setMode(Mode::Ready);
    Q_EMIT settingsChanged();
}

QString BrotherConfigPageState::modelValue() const
{
    // A stored model missing from the offered items gives an empty value, so the selector shows
    // nothing.
    for (const SelectItem &item : _modelItems)
        if (item.value == _settings.model.name)
            return item.value;
    return {};
}

LabelMedia BrotherConfigPageState::chosenLabel() const
{
    bool ok = false;
    // The label is kept as text; a blank or non-numeric value, or an index the model lacks, yields
    // a default LabelMedia, whose index the callers read as none chosen when below zero.
    const int index = _settings.paperFormatId.trimmed().toInt(&ok);
    if (ok)
        for (const LabelMedia &media : _driver.labels(_settings.model))
            if (media.index == index)
                return media;
    return {};
}

QString BrotherConfigPageState::labelValue() const
{
    const LabelMedia media = chosenLabel();
    return media.index < 0 ? QString() : QString::number(media.index);
}

QVariantList BrotherConfigPageState::labelItems() const
{
    QList<SelectItem> items;
    for (const LabelMedia &media : _driver.labels(_settings.model))
        items.append({QString::number(media.index), media.name});
    return selectItemsForView(items);
}

QVariantList BrotherConfigPageState::foundPrinters() const
{
    QVariantList list;
    for (const FoundLabelPrinter &printer : _found)
        list.append(QVariant::fromValue(printer));
    return list;
}

bool BrotherConfigPageState::canTestPrint() const
{
    // All four must hold: after an invalid entry _address still holds the old printer, but the
    // invalid flag alone blocks the test print.
    return _mode == Mode::Ready && !_address.isEmpty() && !_addressInvalid && chosenLabel().index >= 0;
}

bool BrotherConfigPageState::isPrinterAddress(const QString &text)
{
    // 253 is the longest host name; the extra 6 leave room for a colon and a five-digit port.
    if (text.isEmpty() || text.size() > 253 + 6)
        return false;
    QString host = text;
    // A raw port other than the printer's usual one: "host:port", "[v6]:port" or "[v6]".
    static const QRegularExpression withPort(QStringLiteral("^(?:\\[([^\\]]+)\\]|([^:\\[\\]]+))(?::(\\d{1,5}))?$"));
    const QRegularExpressionMatch parts = withPort.match(text);
    if (parts.hasMatch()) {
        // Capture 1 is the bracketed part, capture 2 an unbracketed host: "printer.local:9100"
        // gives host "printer.local" and port 9100, "[fd00::1]" gives "fd00::1". An unbracketed
        // "fd00::1" does not match at all, as group 2 takes no colons, and is tried whole below.
        host = parts.captured(1).isEmpty() ? parts.captured(2) : parts.captured(1);
        if (parts.hasCaptured(3)) {
            const int port = parts.captured(3).toInt();
            // Five digits can still exceed the range: "host:99999" and "host:0" are refused.
            if (port < 1 || port > 65535)
                return false;
        }
        if (!parts.captured(1).isEmpty()) // brackets hold an IPv6 address and nothing else
            return QHostAddress(host).protocol() == QAbstractSocket::IPv6Protocol;
    }
    if (host.size() > 253)
        return false;
    QHostAddress ip;
    // A plain IPv4 address, or an IPv6 address without brackets, is accepted here.
    if (ip.setAddress(host))
        return true;
    // A host name: dot-separated labels of letters, digits and inner hyphens. Something that
    // looks like dotted numbers but was not an address above is a mistyped address.
    static const QRegularExpression hostName(QStringLiteral(
        "^(?=.*[A-Za-z-])[A-Za-z0-9](?:[A-Za-z0-9-]{0,61}[A-Za-z0-9])?(?:\\.[A-Za-z0-9](?:[A-Za-z0-9-]{0,61}[A-Za-z0-9])?)*\\.?$"));
    return hostName.match(host).hasMatch();
}

void BrotherConfigPageState::setAddress(const QString &text)
{
    const QString address = text.trimmed();
    // Retyping the stored address after an invalid entry is not skipped: with "a" stored and "x!"
    // refused, typing "a" again clears the flag and stores.
    if (address == _address && !_addressInvalid)
        return;
    // Empty text is valid and clears the stored address.
    _addressInvalid = !address.isEmpty() && !isPrinterAddress(address);
    if (_addressInvalid) {
        // Kept out of the settings: the printer in use stays the one that was stored.
        log(QStringLiteral("setAddress(): not an address: ") + address);
        // Emitted although nothing is stored, so the view shows the invalid flag.
        Q_EMIT settingsChanged();
        return;
    }
    _address = address;
    store(QStringLiteral("setAddress"));
}

void BrotherConfigPageState::chooseModel(const QString &value)
{
    const QList<LabelPrinterModel> models = _driver.models();
    const auto found = std::find_if(models.begin(), models.end(), [&](const LabelPrinterModel &m) { return m.name == value; });
    // An unknown name, or a model the driver has no labels for, changes nothing.
    if (found == models.end() || _driver.labels(*found).isEmpty())
        return;
    _settings.model = *found;
    // A label the new model does not take is replaced by the model's usual one.
    if (chosenLabel().index < 0) {
        const QList<LabelMedia> labels = _driver.labels(*found);
        const auto usual = std::find_if(labels.begin(), labels.end(), [&](const LabelMedia &m) { return m.index == found->defaultPaper; });
        // The first label is the fallback when the usual paper is not in the list; the list cannot
        // be empty after the check above.
        _settings.paperFormatId = QString::number(usual != labels.end() ? usual->index : labels.first().index);
    }
    store(QStringLiteral("chooseModel"));
}

void BrotherConfigPageState::chooseLabel(const QString &value)
{
    for (const LabelMedia &media : _driver.labels(_settings.model)) {
        // Only labels of the current model are taken; any other value changes nothing.
        if (QString::number(media.index) == value) {
            _settings.paperFormatId = value;
            store(QStringLiteral("chooseLabel"));
            return;
        }
    }
}

void BrotherConfigPageState::setAutoCut(bool on)
{
    _settings.autoCut = on;
    store(QStringLiteral("setAutoCut"));
}

void BrotherConfigPageState::setLandscape(bool on)
{
    _settings.orientation = on ? LabelOrientation::LANDSCAPE : LabelOrientation::PORTRAIT;
    store(QStringLiteral("setLandscape"));
}

void BrotherConfigPageState::store(const QString &operation)
{
    // Whatever was changed here is a network printer: this screen configures no other kind.
    _settings.connectionTyp = LabelPort::NET;
    // An empty address is stored as absent rather than as empty text.
    _settings.printerAddress = _address.isEmpty() ? std::nullopt : std::optional<QString>(_address);
    log(operation + QStringLiteral("(): ") + jsonToText(_settings.toJson()));
    // The model gets the settings before the write finishes, so the next print uses them at once.
    _model.setSettings(_settings);
    Q_EMIT settingsChanged();
    // The settings go by value into the coroutine, so later edits do not alter what this write
    // sends.
    startDetached(QStringLiteral("write"), write(_settings));
}

QCoro::Task<void> BrotherConfigPageState::write(BrotherSettings settings)
{
    BrotherSettingsService &service = _settingsService;
    co_await service.setBrotherSettings(std::move(settings));
}

void BrotherConfigPageState::search()
{
    startDetached(QStringLiteral("searchPrinters"), searchPrinters());
}

QCoro::Task<void> BrotherConfigPageState::searchPrinters()
{
    // A search asked for while loading, searching or printing is ignored.
    if (_mode != Mode::Ready)
        co_return;
    QPointer<BrotherConfigPageState> self(this);
    log(QStringLiteral("searchPrinters()"));
    setMode(Mode::Searching);
    // Models that connect over USB only are never on the network.
    const QStringList names = _driver.networkModelNames();
    QList<NetLabelPrinter> printers;
    QString failure;
    try {
        // A failure becomes text so that the mode is restored below in either case; the list is
        // then empty.
        printers = co_await _driver.netPrinters(names);
    } catch (const std::exception &e) {
        failure = exceptionText(e);
    }
    if (!self)
        co_return;
    // Each search replaces the previous list.
    _found.clear();
    for (const NetLabelPrinter &printer : std::as_const(printers)) {
        log(QStringLiteral("searchPrinters(): found: ") + toString(printer));
        // A printer without an IP address is left out, as the address is what picking it stores.
        if (printer.ipAddress.isEmpty())
            continue;
        const QString where = printer.nodeName.isEmpty() ? printer.ipAddress : printer.ipAddress + QStringLiteral(" · ") + printer.nodeName;
        _found.append({printer.modelName.isEmpty() ? translate(QStringLiteral("LABEL_PRINTER.UNKNOWN_MODEL")) : printer.modelName, where,
                       printer.ipAddress, printer.modelName});
    }
    if (!failure.isEmpty()) {
        logError(QStringLiteral("searchPrinters(): Ex: ") + failure);
        _searchMessage = translate(QStringLiteral("LABEL_PRINTER.SEARCH_FAILED"));
    } else {
        _searchMessage = _found.isEmpty() ? translate(QStringLiteral("LABEL_PRINTER.NONE_FOUND")) : QString();
    }
    setMode(Mode::Ready);
    Q_EMIT foundChanged();
    // canTestPrint depends on the mode, which is why settingsChanged follows as well.
    Q_EMIT settingsChanged();
}

void BrotherConfigPageState::pickFoundPrinter(int index)
{
    if (index < 0 || index >= _found.size())
        return;
    const FoundLabelPrinter printer = _found.at(index);
    log(QStringLiteral("pickFoundPrinter(): ") + printer.address + QStringLiteral(" ") + printer.modelName);
    _address = printer.address;
    // The address came from the printer's own answer, so it is taken without the address check.
    _addressInvalid = false;
    // The reported model name is matched against the driver's models; the match is used only if
    // the driver has labels for it.
    const LabelPrinterModel model = BrotherSettings::matchModel(printer.modelName, _driver.models());
    if (!_driver.labels(model).isEmpty() && model != _settings.model) {
        // chooseModel stores as well, so this path writes once, not twice.
        chooseModel(model.name); // stores the address with it
        return;
    }
    store(QStringLiteral("pickFoundPrinter"));
}

void BrotherConfigPageState::print()
{
    startDetached(QStringLiteral("testPrint"), testPrint());
}

QCoro::Task<void> BrotherConfigPageState::testPrint()
{
    // canTestPrint requires Ready, so further taps while a label prints are dropped.
    if (!canTestPrint())
        co_return;
    QPointer<BrotherConfigPageState> self(this);
    log(QStringLiteral("testPrint()"));
    setMode(Mode::Printing);
    // Emitted because canTestPrint changes with the mode.
    Q_EMIT settingsChanged();
    // The test label shows the chosen label size, orientation, model name, address and the current
    // time.
    const QByteArray document = labelTestDocument(chosenLabel(), landscape(), _settings.model.displayName(), _address,
                                                  QDateTime::currentDateTime());
    // The print reports its outcome itself, with the same notices as every label print.
    BrotherService &brother = _brother;
    co_await brother.printPDF(document);
    if (!self)
        co_return;
    // The page returns to Ready whatever the outcome, since the print reports its own result.
    setMode(Mode::Ready);
    Q_EMIT settingsChanged();
}

void BrotherConfigPageState::goBack()
{
    log(QStringLiteral("goBack()"));
    _navigation.navigateBack();
}
