#pragma once

#include "config/style_config.h"
#include "services/local/logging_service.h"
#include "services/local/theme_service.h"

#include <QObject>
#include <QString>
#include <qcoro/qcorotask.h>

// The chosen theme mode and the palette in force. Follows the system until the stored choice is
// loaded. The platform's brightness is fed in by the theme observer.
class ThemeModel : public QObject, private Loggable
{
    Q_OBJECT
    // "light", "dark", "system" or "high_contrast".
    Q_PROPERTY(QString themeMode READ themeMode WRITE setThemeMode NOTIFY themeModeChanged)
    Q_PROPERTY(StyleConfig config READ config NOTIFY configChanged)
    Q_PROPERTY(StyleExtras extras READ extras NOTIFY configChanged)
    Q_PROPERTY(bool platformDark READ platformDark WRITE setPlatformDark NOTIFY configChanged)
public:
    explicit ThemeModel(QObject *parent = nullptr);

    QString themeMode() const { return themeModeName(_mode); }
    // Unknown names count as "system".
    void setThemeMode(const QString &value);
    ThemeMode mode() const { return _mode; }
    // Stores the mode (not waited for) and notifies, also when it is the same.
    void setMode(ThemeMode mode);

    // The high-contrast form in that mode; the dark form when the mode is dark, or system with a
    // dark platform; else the light form.
    StyleConfig config() const;
    StyleExtras extras() const;
    bool isDark() const;
    bool isHighContrast() const { return _mode == ThemeMode::highContrast; }

    bool platformDark() const { return _platformDark; }
    void setPlatformDark(bool dark);

    QCoro::Task<void> initValues();

Q_SIGNALS:
    void themeModeChanged();
    void configChanged();

private:
    ThemeService &_themeService;
    ThemeMode _mode = ThemeMode::system;
    bool _platformDark = false;
};
