#pragma once

#include "entities/settings/print_settings.h"
#include "services/hardware/silent_printer_choice.h"
#include "services/local/logging_service.h"

#include <QObject>
#include <QString>
#include <qcoro/qcorotask.h>

// The printer chosen for printing without a dialogue. Loads the stored choice when created;
// setting new settings stores them (not waited for) and notifies.
class PrintSettingsService;

class SilentPrintModel : public QObject, public SilentPrinterChoice, private Loggable
{
    Q_OBJECT
public:
    explicit SilentPrintModel(QObject *parent = nullptr);

    const PrintSettings &settings() const override { return _settings; }
    void setSettings(PrintSettings settings) override;
    // Drops the printer from memory only: the stored choice comes back at the next start.
    void forgetPrinter() override;

    QCoro::Task<void> initValues();

Q_SIGNALS:
    void settingsChanged();

private:
    PrintSettingsService &_settingsService;
    PrintSettings _settings;
};
