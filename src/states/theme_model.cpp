#include "theme_model.h"

ThemeModel::ThemeModel(QObject *parent)
    : QObject(parent)
{
}

void ThemeModel::setThemeMode(const QString &value)
{
    if (_themeMode == value)
        return;
    _themeMode = value;
    Q_EMIT themeModeChanged();
}
