/*
 * Builds text styles for a palette and offers them to QML through the AppTheme singleton. AppTheme
 * asks ThemeModel on every read and re-emits its configChanged as changed, so each property is
 * reread after a mode or brightness change. loadBundledFonts registers font files from the
 * resources.
 */
#include "app_theme.h"

#include "config/style_config_dark.h"
#include "config/style_config_light.h"
#include "di/locator.h"
#include "states/theme_model.h"

#include <QFontDatabase>

namespace {
QFont textStyle(const QString &family, int size, bool bold)
{
    // Only family, pixel size and weight are set; sizes are in pixels, not points.
    QFont font(family);
    font.setPixelSize(size);
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    return font;
}
} // namespace

// dark is stored as passed, not derived from the palette, so callers must pair them; current()
// takes both from ThemeModel.
ThemeDefinition ThemeDefinition::build(const StyleConfig &palette, bool dark)
{
    ThemeDefinition t;
    t.dark = dark;
    t.palette = palette;
    t.textColor = palette.textPrimary;
    t.appBarBackground = palette.background;
    t.appBarTitle = textStyle(baseFamily, 15, true);
    t.headlineLarge = textStyle(headlineFamily, 32, true);
    t.headlineMedium = textStyle(headlineFamily, 22, true);
    t.headlineSmall = textStyle(headlineFamily, 16, true);
    t.titleLarge = textStyle(baseFamily, 22, true);
    t.titleMedium = textStyle(baseFamily, 15, true);
    t.titleSmall = textStyle(baseFamily, 12, true);
    t.labelLarge = textStyle(baseFamily, 14, true);
    t.labelMedium = textStyle(baseFamily, 12, true);
    t.labelSmall = textStyle(baseFamily, 10, true);
    t.bodyLarge = textStyle(baseFamily, 18, false);
    t.bodyMedium = textStyle(baseFamily, 15, false);
    t.bodySmall = textStyle(baseFamily, 12, false);
    t.sectionTitle = textStyle(sectionFamily, 16, true);
    return t;
}

ThemeDefinition lightTheme()
{
    return ThemeDefinition::build(StyleConfigLight(), false);
}

ThemeDefinition darkTheme()
{
    return ThemeDefinition::build(StyleConfigDark(), true);
}

AppTheme::AppTheme(QObject *parent)
    : QObject(parent)
    , _model(getIt<ThemeModel>())
{
    connect(&_model, &ThemeModel::configChanged, this, &AppTheme::changed);
}

bool AppTheme::isDark() const
{
    return _model.isDark();
}

ThemeDefinition AppTheme::current() const
{
    // Rebuilt on each read. In high-contrast mode isDark is false, so the definition carries dark
    // false.
    return ThemeDefinition::build(_model.config(), _model.isDark());
}

StyleConfig AppTheme::palette() const
{
    return _model.config();
}

StyleExtras AppTheme::extras() const
{
    return _model.extras();
}

bool AppTheme::highContrast() const
{
    return _model.isHighContrast();
}

bool loadBundledFonts()
{
    bool ok = true;
    for (const char *face : {":/assets/fonts/RobotoSerif_400Regular.ttf", ":/assets/fonts/RobotoSerif_700Bold.ttf"})
        ok = QFontDatabase::addApplicationFont(QString::fromLatin1(face)) >= 0 && ok;
    return ok;
}
