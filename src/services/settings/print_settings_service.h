#pragma once

#include "entities/settings/print_settings.h"
#include "services/local/logging_service.h"

#include <qcoro/qcorotask.h>

class KeyValueStore;

// The stored silent printer choice under "print_settings".
class PrintSettingsService : private Loggable
{
public:
    static inline const QString key = QStringLiteral("print_settings");

    PrintSettingsService();

    // No printer and portrait when nothing is stored. Throws for a damaged stored text.
    QCoro::Task<PrintSettings> getPrintSettings();
    QCoro::Task<void> setPrintSettings(PrintSettings settings);

private:
    KeyValueStore &_store;
};
