#pragma once

#include "entities/settings/brother_settings.h"
#include "modules/forms/select_item.h"
#include "services/local/logging_service.h"

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

class BrotherModel;
class BrotherService;
class BrotherSettingsService;
class LabelPrinterDriver;
class LocalizationService;
class NavigationService;
class SnackbarService;

// One label printer found on the network, as the list shows it.
struct FoundLabelPrinter
{
    Q_GADGET
    QML_VALUE_TYPE(foundLabelPrinter)
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(QString subtitle MEMBER subtitle CONSTANT)
    Q_PROPERTY(QString address MEMBER address CONSTANT)
public:
    QString title;    // the model as the printer names itself
    QString subtitle; // address and node name
    QString address;
    QString modelName;

    bool operator==(const FoundLabelPrinter &) const = default;
};
Q_DECLARE_METATYPE(FoundLabelPrinter)

// Route "/brother-config": the network label printer. Address, model, label, cutting and
// orientation; every valid change is stored at once under "brother_settings" and used by the
// next print. Printers that answer on the network can be picked from a list; a test print goes
// the way every label print goes.
class BrotherConfigPageState : public QObject, private Loggable
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Mode mode READ mode NOTIFY modeChanged)
    Q_PROPERTY(QString address READ address NOTIFY settingsChanged)
    // The address as typed was not used: it is no IP address or host name.
    Q_PROPERTY(bool addressInvalid READ addressInvalid NOTIFY settingsChanged)
    // The model's name in the driver's list ("QL_820NWB"); empty when none that prints here is chosen.
    Q_PROPERTY(QString modelValue READ modelValue NOTIFY settingsChanged)
    // The label index as text; empty while the model has no such label.
    Q_PROPERTY(QString labelValue READ labelValue NOTIFY settingsChanged)
    Q_PROPERTY(bool autoCut READ autoCut NOTIFY settingsChanged)
    Q_PROPERTY(bool landscape READ landscape NOTIFY settingsChanged)
    // SelectItem lists: the models this station can drive, the chosen model's labels.
    Q_PROPERTY(QVariantList modelItems READ modelItems CONSTANT)
    Q_PROPERTY(QVariantList labelItems READ labelItems NOTIFY settingsChanged)
    // FoundLabelPrinter list of the last search.
    Q_PROPERTY(QVariantList foundPrinters READ foundPrinters NOTIFY foundChanged)
    // What the last search found, in words; empty before the first.
    Q_PROPERTY(QString searchMessage READ searchMessage NOTIFY foundChanged)
    Q_PROPERTY(bool canTestPrint READ canTestPrint NOTIFY settingsChanged)
public:
    enum class Mode {
        Loading,   // the stored settings are being read
        Ready,     // editing
        Searching, // asking the network for printers
        Printing,  // a test label is on its way
    };
    Q_ENUM(Mode)

    explicit BrotherConfigPageState(QObject *parent = nullptr);
    ~BrotherConfigPageState() override;

    Mode mode() const { return _mode; }
    QString address() const { return _address; }
    bool addressInvalid() const { return _addressInvalid; }
    QString modelValue() const;
    QString labelValue() const;
    bool autoCut() const { return _settings.autoCut; }
    bool landscape() const { return _settings.orientation == LabelOrientation::LANDSCAPE; }
    QVariantList modelItems() const { return selectItemsForView(_modelItems); }
    QVariantList labelItems() const;
    QVariantList foundPrinters() const;
    QString searchMessage() const { return _searchMessage; }
    bool canTestPrint() const;
    const BrotherSettings &settings() const { return _settings; }

    // An IPv4 or IPv6 address or a host name, optionally with a raw port ("host:9101",
    // "[fd00::1]:9101"); nothing else (no scheme, no blanks).
    static bool isPrinterAddress(const QString &text);

    // The operations; tests await them, the view starts them through the invokables below.
    QCoro::Task<void> load();
    QCoro::Task<void> searchPrinters();
    QCoro::Task<void> testPrint();

    Q_INVOKABLE void setAddress(const QString &text);
    Q_INVOKABLE void chooseModel(const QString &value);
    Q_INVOKABLE void chooseLabel(const QString &value);
    Q_INVOKABLE void setAutoCut(bool on);
    Q_INVOKABLE void setLandscape(bool on);
    Q_INVOKABLE void pickFoundPrinter(int index);
    Q_INVOKABLE void search();
    Q_INVOKABLE void print();
    Q_INVOKABLE void goBack();

Q_SIGNALS:
    void modeChanged();
    void settingsChanged();
    void foundChanged();

private:
    void setMode(Mode mode);
    // Stores the settings as they are now, as a network printer, and hands them to the next print.
    void store(const QString &operation);
    QCoro::Task<void> write(BrotherSettings settings);
    LabelMedia chosenLabel() const;
    QString translate(const QString &key) const;

    LabelPrinterDriver &_driver;
    BrotherSettingsService &_settingsService;
    BrotherModel &_model;
    BrotherService &_brother;
    NavigationService &_navigation;
    SnackbarService &_snackbar;
    LocalizationService &_l10n;

    Mode _mode = Mode::Loading;
    // What is stored, with the connection set to the network once anything was changed here.
    BrotherSettings _settings;
    QString _address;
    bool _addressInvalid = false;
    QList<SelectItem> _modelItems;
    QList<FoundLabelPrinter> _found;
    QString _searchMessage;
};
