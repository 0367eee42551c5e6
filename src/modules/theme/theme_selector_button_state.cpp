/*
 * Backs the appearance selector: it offers four modes with translated labels and writes a valid
 * choice to the theme model. The items are built afresh on every read, and the localisation
 * table's change signal is forwarded as itemsChanged, so the labels follow the current language.
 */
#include "theme_selector_button_state.h"

#include "di/locator.h"
#include "modules/forms/select_item.h"
#include "services/quorvel/localization_service.h"
#include "states/theme_model.h"

ThemeSelectorButtonState::ThemeSelectorButtonState(QObject *parent)
    : QObject(parent)
    , Loggable(QStringLiteral("ThemeSelectorButton"))
    , _theme(getIt<ThemeModel>())
    , _l10n(getIt<LocalizationService>())
    , _themeMode(_theme.themeMode())
{
    log(QStringLiteral("initState()"));
    connect(&_l10n, &LocalizationService::tableChanged, this, &ThemeSelectorButtonState::itemsChanged);
}

QVariantList ThemeSelectorButtonState::items() const
{
    const QList<SelectItem> items{{QStringLiteral("system"), _l10n.translate(QStringLiteral("SETTINGS.BRIGHTNESS.SYSTEM"))},
                                  {QStringLiteral("light"), _l10n.translate(QStringLiteral("SETTINGS.BRIGHTNESS.BRIGHT"))},
                                  {QStringLiteral("dark"), _l10n.translate(QStringLiteral("SETTINGS.BRIGHTNESS.DARK"))},
                                  {QStringLiteral("high_contrast"), _l10n.translate(QStringLiteral("SETTINGS.BRIGHTNESS.HIGH_CONTRAST"))}};
    return selectItemsForView(items);
}

void ThemeSelectorButtonState::onThemeModeSelectChanged(const QString &value)
{
    log(QStringLiteral("onThemeModeSelectChanged(): theme: ") + value);
    // The shown value is updated before the check, so an unknown value appears in the selector
    // while the model keeps its previous mode.
    _themeMode = value;
    Q_EMIT themeModeChanged();
    if (value != u"system" && value != u"light" && value != u"dark" && value != u"high_contrast")
        return;
    _theme.setThemeMode(value);
    // The rebuild request is sent only after the model is updated, so the rebuilt view reads the
    // new mode.
    Q_EMIT rebuildRequested();
}
