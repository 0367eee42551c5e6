/*
 * Turns a language's translation text, fetched through the localisation service from its cache or
 * the server, into the JSON object the localisation root installs as its table.
 */
#include "custom_asset_loader.h"

#include "di/locator.h"
#include "base/exceptions.h"
#include "services/quorvel/localization_service.h"

CustomAssetLoader::CustomAssetLoader()
    : Loggable(QStringLiteral("CustomAssetLoader"))
    , _l10n(getIt<LocalizationService>())
{
}

QCoro::Task<Json> CustomAssetLoader::load(QString, AppLocale locale)
{
    log(QStringLiteral("load(): locale: ") + logValue(locale.languageCode));
    const QString text = co_await _l10n.getTranslation(locale.languageCode);
    // A whole table is tens of kilobytes at every start: its head and size are enough.
    log(QStringLiteral("load(): translation: ") + bodyForLog(text.toUtf8()));
    // A parse error and a top level that is no object both end in the catch below, so the caller
    // gets an empty object rather than an exception; errors from getTranslation are outside this
    // try and pass through.
    try {
        Json table = parseJson(text);
        if (!table.is_object())
            throw TypeError(QStringLiteral("translation table: expected an object, got %1").arg(QLatin1String(table.type_name())));
        co_return table;
    } catch (const std::exception &e) {
        logError(QStringLiteral("load(): Error: translation table unusable"));
        logError(QStringLiteral("load(): Ex: ") + exceptionText(e));
        co_return Json::object();
    }
}
