/*
 * Reads and writes the silent printer choice as one JSON text under a single store key. Parsing
 * and serialising are left to PrintSettings, and each step is logged.
 */
#include "print_settings_service.h"

#include "di/locator.h"
#include "platform/key_value_store.h"

PrintSettingsService::PrintSettingsService()
    : Loggable(QStringLiteral("PrintSettingsService"))
    , _store(getIt<KeyValueStore>())
{
}

QCoro::Task<PrintSettings> PrintSettingsService::getPrintSettings()
{
    log(QStringLiteral("getPrintSettings()"));
    // A missing key becomes the empty text, which fromJsonText turns into no printer and portrait,
    // as the header states.
    const QString stored = _store.getString(key).value_or(QString());
    log(QStringLiteral("getPrintSettings(): stored: ") + stored);
    const PrintSettings settings = PrintSettings::fromJsonText(stored);
    // An unset printer is logged as "null".
    log(QStringLiteral("getPrintSettings(): printer: ")
        + (settings.printer ? settings.printer->toString() : QStringLiteral("null"))
        + QStringLiteral(", printLandscape: ") + boolText(settings.printLandscape));
    co_return settings;
}

QCoro::Task<void> PrintSettingsService::setPrintSettings(PrintSettings settings)
{
    // The whole record replaces whatever text was stored before.
    const QString text = settings.toJsonText();
    log(QStringLiteral("setPrintSettings(): PrintSettings: ") + text);
    _store.setString(key, text);
    co_return;
}
