#pragma once

#include "entities/settings/brother_settings.h"
#include "services/hardware/label_printer_settings_in_use.h"
#include "services/local/logging_service.h"

#include <QObject>
#include <optional>
#include <qcoro/qcorotask.h>

// The label printer settings in use. Loads the stored settings once when created.
class BrotherSettingsService;

class BrotherModel : public QObject, public LabelPrinterSettingsInUse, private Loggable
{
    Q_OBJECT
public:
    explicit BrotherModel(QObject *parent = nullptr);

    // Empty until the stored settings were read (or when they could not be read).
    const std::optional<BrotherSettings> &settings() const override { return _settings; }
    void setSettings(BrotherSettings settings);

    QCoro::Task<void> initValues();

Q_SIGNALS:
    void settingsChanged();

private:
    BrotherSettingsService &_settingsService;
    std::optional<BrotherSettings> _settings;
};
