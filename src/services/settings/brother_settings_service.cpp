/*
 * Reads and writes the label printer settings as one JSON text under a single store key. Defaults
 * come from the configuration, and the printer models come from the driver; both go to the parser.
 */
#include "brother_settings_service.h"

#include "config/my_config.h"
#include "di/locator.h"
#include "platform/key_value_store.h"

BrotherSettingsService::BrotherSettingsService()
    : Loggable(QStringLiteral("BrotherSettingsService"))
    , _store(getIt<KeyValueStore>())
    , _driver(getIt<LabelPrinterDriver>())
{
}

QCoro::Task<BrotherSettings> BrotherSettingsService::getBrotherSettings()
{
    // A missing key and an empty stored text both become the empty text, so both lead to the
    // defaults below.
    const QString stored = _store.getString(key).value_or(QString());
    log(QStringLiteral("getBrotherSettings(): stored: ") + stored);
    const BrotherSettings defaults = MyConfig::brotherSettings();
    // Only a non-empty text is parsed. A damaged one throws out of this task instead of falling
    // back to the defaults.
    const BrotherSettings settings = stored.isEmpty() ? defaults
                                                      : BrotherSettings::fromJson(parseJson(stored), _driver.models(), defaults);
    // A missing printer address is logged as "null".
    log(QStringLiteral("getBrotherSettings(): printerAddress: ") + settings.printerAddress.value_or(QStringLiteral("null")));
    co_return settings;
}

QCoro::Task<void> BrotherSettingsService::setBrotherSettings(BrotherSettings settings)
{
    const QString text = jsonToText(settings.toJson());
    log(QStringLiteral("setBrotherSettings(): ") + text);
    _store.setString(key, text);
    co_return;
}
