#pragma once

#include "entities/quorvel/localization/language_response.h"
#include "base/codecs.h"
#include "services/local/logging_service.h"

#include <qcoro/qcorotask.h>

// The loader the localisation root calls whenever it needs a language's table. Only the locale's
// language code is used, never its country; the asset path is ignored.
class LocalizationService;

class CustomAssetLoader : private Loggable
{
public:
    CustomAssetLoader();

    // The table as a JSON object; an empty object (every text shows its key) when the text is no
    // JSON object.
    QCoro::Task<Json> load(QString path, AppLocale locale);

private:
    LocalizationService &_l10n;
};
