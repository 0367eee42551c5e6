/*
 * Maps theme modes to stored names and back, and reads or writes the chosen mode in the key-value
 * store under storageKey. The names that saveTheme writes are exactly the ones themeModeFromName
 * recognises, so every mode survives a round trip.
 */
#include "theme_service.h"

#include "di/locator.h"
#include "platform/key_value_store.h"

QString themeModeName(ThemeMode mode)
{
    switch (mode) {
    case ThemeMode::light:
        return QStringLiteral("light");
    case ThemeMode::dark:
        return QStringLiteral("dark");
    case ThemeMode::highContrast:
        return QStringLiteral("high_contrast");
    case ThemeMode::system:
        break;
    }
    return QStringLiteral("system");
}

ThemeMode themeModeFromName(const QString &name)
{
    if (name == u"light")
        return ThemeMode::light;
    if (name == u"dark")
        return ThemeMode::dark;
    if (name == u"high_contrast")
        return ThemeMode::highContrast;
    return ThemeMode::system;
}

ThemeService::ThemeService()
    : Loggable(QStringLiteral("ThemeService"))
    , _store(getIt<KeyValueStore>())
{
}

QCoro::Task<ThemeMode> ThemeService::getSavedThemeMode()
{
    log(QStringLiteral("getCurrentThemeMode()"));
    // A missing entry becomes an empty name, which matches none of the three names and so gives
    // the system mode.
    co_return themeModeFromName(_store.getString(storageKey).value_or(QString()));
}

QCoro::Task<void> ThemeService::saveTheme(ThemeMode mode)
{
    log(QStringLiteral("setTheme(): ThemeMode: ") + themeModeName(mode));
    _store.setString(storageKey, themeModeName(mode));
    co_return;
}
