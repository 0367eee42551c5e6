/*
 * Backs the settings screen. Two fixed tables describe the check-in and print drop-downs, and each
 * table turns into a SettingsChoiceList of translated rows. The rows' chosen values come from one
 * list of stored texts, indexed like ScannerSettings::storedKeys(). Loading reads all stored texts
 * once, names any damaged keys in a snackbar, then shows the selection; choosing a value updates
 * its text at once and saves only that key. Language changes, label-printer setup and event
 * changes re-emit the matching signals, and the remaining buttons navigate to other routes or hand
 * the scanner option to its own service.
 */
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
#include <functional>

// One drop-down of the screen: a choice of the check-in settings, where it shows and what it
// offers.
struct SettingsPageState::ShownChoice
{
    // The field's stored key from ScannerSettings::keyOf. It ties the row to its text in _texts
    // and to choose().
    QString key;
    // The drop-down's object name.
    QString name;
    // Logged as "<operation>(): <value>" when a value is chosen.
    QString operation;
    // Translation keys, translated again each time the rows are built.
    QString titleKey;
    QString infoKey;
    // Called with the page each time the rows are built, so what a row offers can depend on
    // current state such as the label printer.
    Items items;
};

// A drop-down of a choice; it offers every value of the choice's enumeration unless `items` says
// otherwise.
template<typename E>
SettingsPageState::ShownChoice SettingsPageState::shown(E ScannerSettings::*field, const char *name, const char *operation,
                                                        const char *titleKey, const char *infoKey, Items items)
{
    // With no items given, the row offers every value of E with translated labels.
    if (!items)
        items = [](const SettingsPageState &page) { return selectItemsOf(enumValues<E>(), page.translator()); };
    return {ScannerSettings::keyOf(field),  QString::fromLatin1(name),    QString::fromLatin1(operation),
            QString::fromLatin1(titleKey), QString::fromLatin1(infoKey), std::move(items)};
}

// The drop-downs of the check-in section, in the order shown.
const QList<SettingsPageState::ShownChoice> &SettingsPageState::checkInSection()
{
    // A function-local static, built on the first call and kept afterwards. The item functions
    // take the page as an argument instead of capturing it, so one table serves every page object.
    static const QList<ShownChoice> section{
        shown(&ScannerSettings::checkinMode, "checkinModeSelect", "onCheckinSelectChanged", "SETTINGS.CHECKIN_MODE_HEADER",
              "SETTINGS.CHECKIN_MODE_INFO"),
        shown(&ScannerSettings::escortCheckinMode, "escortModeSelect", "onEscortCheckinSelectChanged", "SETTINGS.ESCORT_MODE_HEADER",
              "SETTINGS.ESCORT_MODE_INFO"),
    };
    return section;
}

// The drop-downs of the print section, in the order shown.
const QList<SettingsPageState::ShownChoice> &SettingsPageState::printSection()
{
    static const QList<ShownChoice> section{
        shown(&ScannerSettings::checkinPrintMode, "checkinPrintModeSelect", "onCheckinPrintSelectChanged", "SETTINGS.CHECKIN_PRINT_MODE_HEADER",
              "SETTINGS.CHECKIN_PRINT_MODE_INFO"),
        // Only the routes this desktop can print on, the label printer once one is set up.
        shown(&ScannerSettings::printMode, "printModeSelect", "onPrintSelectChanged", "SETTINGS.PRINT_MODE_HEADER", "SETTINGS.PRINT_MODE_INFO",
              [](const SettingsPageState &page) {
                  // The offered print modes depend on whether the label printer is ready, which is
                  // why the constructor rebuilds the rows when the printer settings change.
                  const QList<SelectItem> items =
                      selectItemsOf(PrintModeExtension::getSupportedPrintModes(page.labelPrinterReady()), page.translator());
                  // Logs one line per offered mode every time the rows are built.
                  for (const SelectItem &item : items)
                      page.log(QStringLiteral("initDropDowns(): adding printMode: ") + item.value + QStringLiteral(" ") + item.label);
                  return items;
              }),
    };
    return section;
}

// _texts starts as scannerSettingsChoiceCount empty texts, so every row shows no choice until
// loading replaces them. Both choice lists are children of this page.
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
    , _texts(int(scannerSettingsChoiceCount))
    , _checkInChoices(new SettingsChoiceList(this))
    , _printChoices(new SettingsChoiceList(this))
{
    log(QStringLiteral("initState()"));
    // The rows exist before loading; their chosen values stay empty until loadSelectedOptions
    // finishes.
    initDropDowns();
    connect(&_l10n, &LocalizationService::tableChanged, this, &SettingsPageState::initDropDowns);
    // The label-printer text is translated when no printer is set up, so a new translation table
    // can change it.
    connect(&_l10n, &LocalizationService::tableChanged, this, &SettingsPageState::labelPrinterChanged);
    // Both the event id and the event name feed eventButtonLabel.
    connect(&_clientCard, &ClientCardModel::eventIdChanged, this, &SettingsPageState::eventChanged);
    connect(&_clientCard, &ClientCardModel::eventNameChanged, this, &SettingsPageState::eventChanged);
    // Setting up a label printer (or taking it away) changes what the print mode list offers.
    connect(&_brother, &BrotherModel::settingsChanged, this, [this] {
        // Rebuilt because the print section's items depend on labelPrinterReady.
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

std::function<QString(const QString &)> SettingsPageState::translator() const
{
    // Captures this, so the function is valid only while the page exists; here it is called only
    // while the rows are being built.
    return [this](const QString &key) { return translate(key); };
}

void SettingsPageState::initDropDowns()
{
    log(QStringLiteral("initDropDowns()"));
    // The rows are rebuilt before showSelection, so the chosen values are applied to the new rows.
    _checkInChoices->setViews(viewsOf(checkInSection()));
    _printChoices->setViews(viewsOf(printSection()));
    showSelection();
    Q_EMIT textsChanged();
}

QList<SettingsChoiceView> SettingsPageState::viewsOf(const QList<ShownChoice> &section) const
{
    QList<SettingsChoiceView> views;
    for (const ShownChoice &row : section)
        views.append({row.key, row.name, translate(row.titleKey), translate(row.infoKey), selectItemsForView(row.items(*this))});
    return views;
}

// Hands the stored texts to the drop-downs; a row whose text is unchanged stays as it is.
void SettingsPageState::showSelection()
{
    // Gathers one value per row in section order, matching the views set in initDropDowns.
    const auto valuesOf = [this](const QList<ShownChoice> &section) {
        QStringList values;
        for (const ShownChoice &row : section)
            values.append(selectedValue(row.key));
        return values;
    };
    _checkInChoices->setChosenValues(valuesOf(checkInSection()));
    _printChoices->setChosenValues(valuesOf(printSection()));
}

QString SettingsPageState::selectedValue(const QString &key) const
{
    // An unknown key gives -1, and QList::value then returns an empty text.
    return _texts.value(ScannerSettings::storedKeys().indexOf(key));
}

SettingsChoiceView SettingsPageState::choice(const QString &key) const
{
    // A linear search over both sections; an unknown key gives a default-constructed view.
    for (const SettingsChoiceList *section : {_checkInChoices, _printChoices})
        for (const SettingsChoiceView &view : section->views())
            if (view.key == key)
                return view;
    return {};
}

bool SettingsPageState::silentPrinterShown() const
{
    // Compares the stored text, so a missing or damaged print mode gives false.
    return selectedValue(ScannerSettings::keyOf(&ScannerSettings::printMode)) == enumStoredText(PrintMode::silent);
}

bool SettingsPageState::submitWithoutEnter() const
{
    return _keyboardScanner.submitWithoutEnter();
}

void SettingsPageState::onSubmitWithoutEnterChanged(bool on)
{
    log(QStringLiteral("onSubmitWithoutEnterChanged(): ") + boolText(on));
    // The view is updated when the service emits submitWithoutEnterChanged, which the constructor
    // forwards.
    _keyboardScanner.setSubmitWithoutEnter(on);
}

QString SettingsPageState::eventButtonLabel() const
{
    // The id decides: a name left over without an id names no event.
    return _clientCard.eventId().isEmpty() ? noEventLabel : _clientCard.eventName();
}

bool SettingsPageState::labelPrinterReady() const
{
    // Checks that settings exist before dereferencing them; usableNetworkPrinter then decides,
    // given the driver.
    return _brother.settings() && _brother.settings()->usableNetworkPrinter(_labelDriver);
}

QString SettingsPageState::labelPrinterLabel() const
{
    if (!labelPrinterReady())
        return translate(QStringLiteral("LABEL_PRINTER.SET_UP"));
    const BrotherSettings &settings = *_brother.settings();
    // An unset address leaves an empty part after the separator.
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
    // Field by field: a damaged value shows no choice and is named in a notice; the others show
    // as stored, and a choice writes only its own field.
    const ScannerSettingsService::StoredTexts stored = co_await _settings.getStoredTexts();
    if (!self)
        co_return;
    if (!stored.damagedKeys.isEmpty()) {
        // All damaged keys are named in one notice per load, joined with commas.
        const QString damaged = stored.damagedKeys.join(QStringLiteral(", "));
        logError(QStringLiteral("loadSelectedOptions(): unreadable stored values: ") + damaged);
        _snackbar.showSnackBar(QStringLiteral("Gespeicherte Einstellung unlesbar: ") + damaged, true);
    }
    _texts = stored.texts;
    _loaded = true;
    showSelection();
    Q_EMIT selectionChanged();
}

void SettingsPageState::choose(const QString &key, const QString &value)
{
    // This key's position in the stored texts, or -1 for a key that storedKeys does not contain.
    const qsizetype position = ScannerSettings::storedKeys().indexOf(key);
    const ShownChoice *row = nullptr;
    // Only keys of rows on this page are accepted; any other key, such as the notification mode,
    // is refused below.
    for (const QList<ShownChoice> *section : {&checkInSection(), &printSection()})
        for (const ShownChoice &candidate : *section)
            if (candidate.key == key)
                row = &candidate;
    if (!row || position < 0) {
        logError(QStringLiteral("choose(): Error: no such choice on this page: ") + key);
        return;
    }
    log(row->operation + QStringLiteral("(): ") + value);
    // Shown before the save completes. The save runs detached, and its result does not change the
    // shown value.
    _texts[position] = value;
    showSelection();
    Q_EMIT selectionChanged();
    startDetached(QStringLiteral("saveCurrentScannerSettings"), saveCurrentScannerSettings(key, value));
}

QCoro::Task<void> SettingsPageState::saveCurrentScannerSettings(QString key, QString value)
{
    log(QStringLiteral("saveCurrentScannerSettings()"));
    // Only the chosen field: the others, the menu's notification switch among them, stay as
    // stored, and a damaged one is not replaced by a default the user never chose.
    co_await _settings.setStoredText(std::move(key), std::move(value));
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
    // Passes the current event id along with the route.
    _navigation.navigateToNamedRoute(QStringLiteral("/settings-event-selector"), _clientCard.eventId());
}

void SettingsPageState::onPressBackButton()
{
    log(QStringLiteral("onPressBackButton()"));
    // Clears the route stack back to the root route instead of pushing it.
    _navigation.navigateToNamedRouteAndRemoveAllPreviousRoutes(QStringLiteral("/"));
}
