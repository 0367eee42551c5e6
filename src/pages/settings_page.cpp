#include "settings_page.h"

#include "base/exceptions.h"
#include "di/locator.h"
#include "services/local/navigation_service.h"
#include "services/local/snackbar_service.h"
#include "services/quorvel/localization_service.h"
#include "services/settings/keyboard_scanner_settings_service.h"
#include "services/settings/scanner_settings_service.h"
#include "states/brother_model.h"
#include "states/client_card_model.h"

#include <QPointer>

SettingsPageState::SettingsPageState(QObject *parent)
    : QObject(parent)
    , Loggable(QStringLiteral("SettingsPage"))
    , _settings(getIt<ScannerSettingsService>())
    , _navigation(getIt<NavigationService>())
    , _snackbar(getIt<SnackbarService>())
    , _l10n(getIt<LocalizationService>())
    , _clientCard(getIt<ClientCardModel>())
    , _brother(getIt<BrotherModel>())
    , _labelDriver(getIt<LabelPrinterDriver>())
    , _keyboardScanner(getIt<KeyboardScannerSettingsService>())
{
    log(QStringLiteral("initState()"));
    initDropDowns();
    connect(&_l10n, &LocalizationService::tableChanged, this, &SettingsPageState::initDropDowns);
    connect(&_l10n, &LocalizationService::tableChanged, this, &SettingsPageState::labelPrinterChanged);
    connect(&_clientCard, &ClientCardModel::eventIdChanged, this, &SettingsPageState::eventChanged);
    connect(&_clientCard, &ClientCardModel::eventNameChanged, this, &SettingsPageState::eventChanged);
    // Setting up a label printer (or taking it away) changes what the print mode list offers.
    connect(&_brother, &BrotherModel::settingsChanged, this, [this] {
        initDropDowns();
        Q_EMIT labelPrinterChanged();
    });
    connect(&_keyboardScanner, &KeyboardScannerSettingsService::submitWithoutEnterChanged, this,
            &SettingsPageState::submitWithoutEnterChanged);
    startDetached(QStringLiteral("loadSelectedOptions"), loadSelectedOptions());
}

SettingsPageState::~SettingsPageState()
{
    log(QStringLiteral("dispose()"));
}

QString SettingsPageState::translate(const QString &key) const
{
    return _l10n.translate(key);
}

void SettingsPageState::initDropDowns()
{
    log(QStringLiteral("initDropDowns()"));
    const auto translate = [this](const QString &key) { return this->translate(key); };
    _checkinItems = selectItemsOf(enumValues<CheckinMode>(), translate);
    _escortItems = selectItemsOf(enumValues<EscortCheckinMode>(), translate);
    // Built for completeness: the desktop has no camera placement to choose.
    _cameraItems = selectItemsOf(enumValues<CameraCheckinMode>(), translate);
    _checkinPrintItems = selectItemsOf(enumValues<CheckinPrintMode>(), translate);
    _printItems = selectItemsOf(PrintModeExtension::getSupportedPrintModes(labelPrinterReady()), translate);
    for (const SelectItem &item : std::as_const(_printItems))
        log(QStringLiteral("initDropDowns(): adding printMode: ") + item.value + QStringLiteral(" ") + item.label);
    Q_EMIT textsChanged();
}

QVariantList SettingsPageState::checkinModeItems() const
{
    return selectItemsForView(_checkinItems);
}

QVariantList SettingsPageState::escortModeItems() const
{
    return selectItemsForView(_escortItems);
}

QVariantList SettingsPageState::checkinPrintModeItems() const
{
    return selectItemsForView(_checkinPrintItems);
}

QVariantList SettingsPageState::printModeItems() const
{
    return selectItemsForView(_printItems);
}

bool SettingsPageState::submitWithoutEnter() const
{
    return _keyboardScanner.submitWithoutEnter();
}

void SettingsPageState::onSubmitWithoutEnterChanged(bool on)
{
    log(QStringLiteral("onSubmitWithoutEnterChanged(): ") + boolText(on));
    _keyboardScanner.setSubmitWithoutEnter(on);
}

QString SettingsPageState::eventButtonLabel() const
{
    // The id decides: a name left over without an id names no event.
    return _clientCard.eventId().isEmpty() ? noEventLabel : _clientCard.eventName();
}

bool SettingsPageState::labelPrinterReady() const
{
    return _brother.settings() && _brother.settings()->usableNetworkPrinter(_labelDriver);
}

QString SettingsPageState::labelPrinterLabel() const
{
    if (!labelPrinterReady())
        return translate(QStringLiteral("LABEL_PRINTER.SET_UP"));
    const BrotherSettings &settings = *_brother.settings();
    QString label = settings.model.displayName() + QStringLiteral(" · ") + settings.printerAddress.value_or(QString());
    for (const LabelMedia &media : _labelDriver.labels(settings.model))
        if (QString::number(media.index) == settings.paperFormatId.trimmed())
            label += QStringLiteral(" · ") + media.name;
    return label;
}

QCoro::Task<void> SettingsPageState::loadSelectedOptions()
{
    QPointer<SettingsPageState> self(this);
    log(QStringLiteral("loadSelectedOptions()"));
    ScannerSettings settings;
    try {
        settings = co_await _settings.getScannerSettings();
    } catch (const std::exception &e) {
        if (!self)
            co_return;
        // A damaged stored value would leave the page empty for ever; show the defaults instead,
        // so that choosing a value repairs the settings.
        logError(QStringLiteral("loadSelectedOptions(): Ex: ") + exceptionText(e));
        _snackbar.showSnackBar(exceptionText(e), true);
        settings = ScannerSettings::defaults();
    }
    if (!self)
        co_return;
    _texts[checkin] = enumStoredText(settings.checkinMode);
    _texts[escort] = enumStoredText(settings.escortCheckinMode);
    _texts[camera] = enumStoredText(settings.cameraCheckinMode);
    _texts[checkinPrint] = enumStoredText(settings.checkinPrintMode);
    _texts[print] = enumStoredText(settings.printMode);
    Q_EMIT selectionChanged();
}

void SettingsPageState::change(Field field, const QString &operation, const QString &value)
{
    log(operation + QStringLiteral("(): ") + value);
    _texts[field] = value;
    Q_EMIT selectionChanged();
    startDetached(QStringLiteral("saveCurrentScannerSettings"), saveCurrentScannerSettings());
}

void SettingsPageState::onCheckinSelectChanged(const QString &value)
{
    change(checkin, QStringLiteral("onCheckinSelectChanged"), value);
}

void SettingsPageState::onEscortCheckinSelectChanged(const QString &value)
{
    change(escort, QStringLiteral("onEscortCheckinSelectChanged"), value);
}

void SettingsPageState::onCheckinPrintSelectChanged(const QString &value)
{
    change(checkinPrint, QStringLiteral("onCheckinPrintSelectChanged"), value);
}

void SettingsPageState::onPrintSelectChanged(const QString &value)
{
    change(print, QStringLiteral("onPrintSelectChanged"), value);
}

QCoro::Task<void> SettingsPageState::saveCurrentScannerSettings()
{
    log(QStringLiteral("saveCurrentScannerSettings()"));
    // Copied now: a later change must not alter what this save writes.
    const QList<QString> texts{_texts[checkin], _texts[escort], _texts[camera], _texts[checkinPrint], _texts[print]};
    ScannerSettingsService &service = _settings;
    NotificationMode notificationMode = ScannerSettings::defaults().notificationMode;
    try {
        // The notification switch lives on the menu page; its value is kept as stored.
        notificationMode = (co_await service.getScannerSettings()).notificationMode;
    } catch (const std::exception &e) {
        logError(QStringLiteral("saveCurrentScannerSettings(): stored settings unreadable, writing all anew: ") + exceptionText(e));
    }
    ScannerSettings settings;
    settings.checkinMode = enumFromStoredText<CheckinMode>(texts[0]);
    settings.escortCheckinMode = enumFromStoredText<EscortCheckinMode>(texts[1]);
    settings.cameraCheckinMode = enumFromStoredText<CameraCheckinMode>(texts[2]);
    settings.checkinPrintMode = enumFromStoredText<CheckinPrintMode>(texts[3]);
    settings.printMode = enumFromStoredText<PrintMode>(texts[4]);
    settings.notificationMode = notificationMode;
    co_await service.setScannerSettings(settings);
}

void SettingsPageState::openSilentPrintSettings()
{
    _navigation.navigateToNamedRoute(QStringLiteral("/silent-print-settings"));
}

void SettingsPageState::openLabelPrinterSettings()
{
    log(QStringLiteral("openLabelPrinterSettings()"));
    _navigation.navigateToNamedRoute(QStringLiteral("/brother-config"));
}

void SettingsPageState::openEventSelector()
{
    _navigation.navigateToNamedRoute(QStringLiteral("/settings-event-selector"), _clientCard.eventId());
}

void SettingsPageState::onPressBackButton()
{
    log(QStringLiteral("onPressBackButton()"));
    _navigation.navigateToNamedRouteAndRemoveAllPreviousRoutes(QStringLiteral("/"));
}
