#pragma once

#include "entities/settings/brother_settings.h"
#include "services/local/logging_service.h"

#include <qcoro/qcorotask.h>

class KeyValueStore;
class LabelPrinterDriver;

// The stored label printer settings under "brother_settings".
class BrotherSettingsService : private Loggable
{
public:
    static inline const QString key = QStringLiteral("brother_settings");

    BrotherSettingsService();

    // The defaults when nothing (or an empty text) is stored. Throws for a damaged stored text.
    QCoro::Task<BrotherSettings> getBrotherSettings();
    // Writes the record in its stored form.
    QCoro::Task<void> setBrotherSettings(BrotherSettings settings);

private:
    KeyValueStore &_store;
    LabelPrinterDriver &_driver;
};
