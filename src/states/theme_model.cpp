/*
 * Holds the theme mode and the platform's brightness and derives the palette from both. The stored
 * mode is loaded in the background after construction and applied through setMode; configChanged
 * tells palette users to read again.
 */
#include "theme_model.h"

#include "config/style_config_dark.h"
#include "config/style_config_high_contrast.h"
#include "config/style_config_light.h"
#include "di/locator.h"
#include "base/exceptions.h"

ThemeModel::ThemeModel(QObject *parent)
    : QObject(parent)
    , Loggable(QStringLiteral("ThemeModel"))
    , _themeService(getIt<ThemeService>())
{
    log(QStringLiteral("ThemeModel()"));
    startDetached(QStringLiteral("initValues"), initValues());
}

QCoro::Task<void> ThemeModel::initValues()
{
    log(QStringLiteral("initValues()"));
    try {
        const ThemeMode saved = co_await _themeService.getSavedThemeMode();
        // Going through setMode also hands the loaded mode back to the service to save.
        setMode(saved);
        Q_EMIT themeModeChanged();
        Q_EMIT configChanged();
    } catch (const std::exception &e) {
        logError(QStringLiteral("initValues(): Ex: ") + exceptionText(e));
    }
}

void ThemeModel::setThemeMode(const QString &value)
{
    setMode(themeModeFromName(value));
}

void ThemeModel::setMode(ThemeMode mode)
{
    _mode = mode;
    startDetached(QStringLiteral("setThemeMode"), _themeService.saveTheme(mode));
    Q_EMIT themeModeChanged();
    Q_EMIT configChanged();
}

bool ThemeModel::isDark() const
{
    // Example: system with a dark platform gives true, light gives false on any platform, and
    // highContrast gives false.
    return _mode == ThemeMode::dark || (_mode == ThemeMode::system && _platformDark);
}

StyleConfig ThemeModel::config() const
{
    if (isHighContrast())
        return StyleConfigHighContrast();
    return isDark() ? StyleConfigDark() : StyleConfigLight();
}

StyleExtras ThemeModel::extras() const
{
    return isHighContrast() ? StyleExtrasHighContrast() : StyleExtrasStandard();
}

void ThemeModel::setPlatformDark(bool dark)
{
    // Only configChanged is emitted, as the mode name stays the same; an equal value emits
    // nothing.
    if (_platformDark == dark)
        return;
    _platformDark = dark;
    Q_EMIT configChanged();
}
