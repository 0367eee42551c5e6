#pragma once

#include "services/local/logging_service.h"

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class LocalizationService;
class ThemeModel;

// The menu's appearance switch: "system", "light", "dark" or "high_contrast". A choice is stored in the theme
// model, and the whole application is built afresh so every control reads the new palette.
class ThemeSelectorButtonState : public QObject, private Loggable
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString themeMode READ themeMode NOTIFY themeModeChanged)
    Q_PROPERTY(QVariantList items READ items NOTIFY itemsChanged)
public:
    explicit ThemeSelectorButtonState(QObject *parent = nullptr);

    QString themeMode() const { return _themeMode; }
    QVariantList items() const;

    // Any other value than the four is shown but changes nothing.
    Q_INVOKABLE void onThemeModeSelectChanged(const QString &value);

Q_SIGNALS:
    void themeModeChanged();
    void itemsChanged();
    // To the view: build the application afresh.
    void rebuildRequested();

private:
    ThemeModel &_theme;
    LocalizationService &_l10n;
    QString _themeMode;
};
