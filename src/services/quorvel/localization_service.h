#pragma once

#include "services/local/logging_service.h"

// Translation tables from the server and their cache; the key lookup every screen uses.
class LocalizationService : private Loggable
{
public:
    LocalizationService();

    // The current language's text for a dotted key ("SCANNER.DEFAULT_TITLE"); a key the table
    // lacks comes back unchanged, so any text may be passed through.
    QString translate(const QString &key) const;
};
