#pragma once

#include "services/local/logging_service.h"

#include <QString>
#include <qcoro/qcorotask.h>

class KeyValueStore;

enum class ThemeMode { light, dark, system };

// "light", "dark" or "system".
QString themeModeName(ThemeMode mode);
// Exactly "light" or "dark"; anything else (also "Dark") is the system's choice.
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
