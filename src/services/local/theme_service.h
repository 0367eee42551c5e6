#pragma once

#include "services/local/logging_service.h"

#include <QString>
#include <qcoro/qcorotask.h>

class KeyValueStore;

// highContrast: black on white with every text at WCAG AA, whatever the platform says.
enum class ThemeMode { light, dark, system, highContrast };

// "light", "dark", "system" or "high_contrast".
QString themeModeName(ThemeMode mode);
// Exactly "light", "dark" or "high_contrast"; anything else (also "Dark") is the system's choice.
ThemeMode themeModeFromName(const QString &name);

// The chosen theme mode, kept under "theme_mode".
class ThemeService : private Loggable
{
public:
    static inline const QString storageKey = QStringLiteral("theme_mode");

    ThemeService();

    QCoro::Task<ThemeMode> getSavedThemeMode();
    QCoro::Task<void> saveTheme(ThemeMode mode);

private:
    KeyValueStore &_store;
};
