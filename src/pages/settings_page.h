#pragma once

#include "entities/settings/scanner_settings.h"
#include "modules/forms/select_item.h"
#include "services/local/logging_service.h"

#include <QObject>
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
// settings. The page keeps the five stored texts as they are, so a stored value it does not
// offer (a print mode of another platform) shows no value and is written back unchanged.
class SettingsPageState : public QObject, private Loggable
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool loaded READ loaded NOTIFY selectionChanged)
    Q_PROPERTY(QString checkinMode READ checkinMode NOTIFY selectionChanged)
    Q_PROPERTY(QString escortCheckinMode READ escortCheckinMode NOTIFY selectionChanged)
    Q_PROPERTY(QString checkinPrintMode READ checkinPrintMode NOTIFY selectionChanged)
    Q_PROPERTY(QString printMode READ printMode NOTIFY selectionChanged)
    // The silent printer's heading and button, only for silent printing.
    Q_PROPERTY(bool silentPrinterShown READ silentPrinterShown NOTIFY selectionChanged)
    // SelectItem lists, labels in the language in force.
    Q_PROPERTY(QVariantList checkinModeItems READ checkinModeItems NOTIFY textsChanged)
    Q_PROPERTY(QVariantList escortModeItems READ escortModeItems NOTIFY textsChanged)
    Q_PROPERTY(QVariantList checkinPrintModeItems READ checkinPrintModeItems NOTIFY textsChanged)
    Q_PROPERTY(QVariantList printModeItems READ printModeItems NOTIFY textsChanged)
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

    bool loaded() const { return !_texts[0].isEmpty(); }
    QString checkinMode() const { return _texts[0]; }
    QString escortCheckinMode() const { return _texts[1]; }
    QString cameraCheckinMode() const { return _texts[2]; }
    QString checkinPrintMode() const { return _texts[3]; }
    QString printMode() const { return _texts[4]; }
    bool silentPrinterShown() const { return _texts[4] == enumStoredText(PrintMode::silent); }
    QVariantList checkinModeItems() const;
    QVariantList escortModeItems() const;
    QVariantList checkinPrintModeItems() const;
    QVariantList printModeItems() const;
    QString eventButtonLabel() const;
    QString labelPrinterLabel() const;
    bool labelPrinterReady() const;
    bool submitWithoutEnter() const;

    // The operations; tests await them, the view starts them through the invokables below.
    QCoro::Task<void> loadSelectedOptions();
    QCoro::Task<void> saveCurrentScannerSettings();

    Q_INVOKABLE void onCheckinSelectChanged(const QString &value);
    Q_INVOKABLE void onEscortCheckinSelectChanged(const QString &value);
    Q_INVOKABLE void onCheckinPrintSelectChanged(const QString &value);
    Q_INVOKABLE void onPrintSelectChanged(const QString &value);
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
    enum Field { checkin, escort, camera, checkinPrint, print };
    void change(Field field, const QString &operation, const QString &value);
    void initDropDowns();
    QString translate(const QString &key) const;

    ScannerSettingsService &_settings;
    NavigationService &_navigation;
    SnackbarService &_snackbar;
    LocalizationService &_l10n;
    ClientCardModel &_clientCard;
    BrotherModel &_brother;
    LabelPrinterDriver &_labelDriver;
    KeyboardScannerSettingsService &_keyboardScanner;

    // The stored texts of checkinMode, escortCheckinMode, cameraCheckinMode, checkinPrintMode
    // and printMode; empty until loaded.
    QString _texts[5];
    QList<SelectItem> _checkinItems;
    QList<SelectItem> _escortItems;
    QList<SelectItem> _cameraItems;
    QList<SelectItem> _checkinPrintItems;
    QList<SelectItem> _printItems;
};
