#pragma once

#include "entities/settings/scanner_settings.h"
#include "modules/forms/select_item.h"
#include "modules/settings/settings_choice_list.h"
#include "services/local/logging_service.h"

#include <QObject>
#include <functional>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

class BrotherModel;
class ClientCardModel;
class LabelPrinterDriver;
class KeyboardScannerSettingsService;
class LocalizationService;
class NavigationService;
class ScannerSettingsService;
class SnackbarService;

// How the station checks in and prints: every drop-down stores its choice at once in the check-in
// settings. The page keeps the stored texts as they are, so a stored value it does not offer (a
// print mode of another platform) shows no value and is written back unchanged. Its drop-downs
// are the rows of its two sections (settings_page.cpp); a choice is named by its stored key.
class SettingsPageState : public QObject, private Loggable
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool loaded READ loaded NOTIFY selectionChanged)
    // The silent printer's heading and button, only for silent printing.
    Q_PROPERTY(bool silentPrinterShown READ silentPrinterShown NOTIFY selectionChanged)
    // The drop-downs of the check-in section and of the print section.
    Q_PROPERTY(SettingsChoiceList *checkInChoices READ checkInChoices CONSTANT)
    Q_PROPERTY(SettingsChoiceList *printChoices READ printChoices CONSTANT)
    // The label printer button: model, address and label of the printer set up, or a call to set one up.
    Q_PROPERTY(QString labelPrinterLabel READ labelPrinterLabel NOTIFY labelPrinterChanged)
    // The client-card event button: the event's name, or "Event wählen" while none is chosen.
    Q_PROPERTY(QString eventButtonLabel READ eventButtonLabel NOTIFY eventChanged)
    // For scanners that send no Enter: a burst of keys followed by a short pause is a scan.
    // Stored apart from the check-in settings.
    Q_PROPERTY(bool submitWithoutEnter READ submitWithoutEnter NOTIFY submitWithoutEnterChanged)
public:
    static inline const QString noEventLabel = QStringLiteral("Event wählen");

    explicit SettingsPageState(QObject *parent = nullptr);
    ~SettingsPageState() override;

    bool loaded() const { return _loaded; }
    // The stored text a choice shows, by its stored key; empty until loaded.
    QString selectedValue(const QString &key) const;
    // The drop-down of a choice the page shows, by its stored key (an empty view for another).
    SettingsChoiceView choice(const QString &key) const;
    bool silentPrinterShown() const;
    SettingsChoiceList *checkInChoices() const { return _checkInChoices; }
    SettingsChoiceList *printChoices() const { return _printChoices; }
    QString eventButtonLabel() const;
    QString labelPrinterLabel() const;
    bool labelPrinterReady() const;
    bool submitWithoutEnter() const;

    // The operations; tests await them, the view starts them through the invokables below.
    QCoro::Task<void> loadSelectedOptions();
    QCoro::Task<void> saveCurrentScannerSettings(QString key, QString value);

    // A value chosen in the drop-down of the choice stored under `key`: shown at once and stored.
    Q_INVOKABLE void choose(const QString &key, const QString &value);
    Q_INVOKABLE void onSubmitWithoutEnterChanged(bool on);
    Q_INVOKABLE void openSilentPrintSettings();
    Q_INVOKABLE void openLabelPrinterSettings();
    Q_INVOKABLE void openEventSelector();
    Q_INVOKABLE void onPressBackButton();

Q_SIGNALS:
    void selectionChanged();
    void textsChanged();
    void eventChanged();
    void labelPrinterChanged();
    void submitWithoutEnterChanged();

private:
    using Items = std::function<QList<SelectItem>(const SettingsPageState &)>;
    struct ShownChoice;
    static const QList<ShownChoice> &checkInSection();
    static const QList<ShownChoice> &printSection();
    template<typename E>
    static ShownChoice shown(E ScannerSettings::*field, const char *name, const char *operation, const char *titleKey, const char *infoKey,
                             Items items = {});

    void initDropDowns();
    QList<SettingsChoiceView> viewsOf(const QList<ShownChoice> &section) const;
    void showSelection();
    QString translate(const QString &key) const;
    std::function<QString(const QString &)> translator() const;

    ScannerSettingsService &_settings;
    NavigationService &_navigation;
    SnackbarService &_snackbar;
    LocalizationService &_l10n;
    ClientCardModel &_clientCard;
    BrotherModel &_brother;
    LabelPrinterDriver &_labelDriver;
    KeyboardScannerSettingsService &_keyboardScanner;

    // The stored texts of the record, in the order of its table (ScannerSettings::storedKeys()).
    QStringList _texts;
    bool _loaded = false;
    SettingsChoiceList *_checkInChoices;
    SettingsChoiceList *_printChoices;
};
