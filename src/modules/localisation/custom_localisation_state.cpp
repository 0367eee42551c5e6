/*
 * Chooses and loads the translation table. initialise picks the start locale from the stored key
 * or else the device, and loads it. Each later localeChangeRequested from LocalizationService
 * starts switchTo, which parses the text, loads that table and republishes the service's current
 * language code. All loads share one file-wide generation counter, so only the most recently
 * started load installs its table, even across instances.
 */
#include "custom_localisation_state.h"

#include "di/locator.h"
#include "base/exceptions.h"
#include "platform/key_value_store.h"
#include "services/quorvel/custom_asset_loader.h"
#include "services/quorvel/localization_service.h"

#include <QPointer>
#include <QRegularExpression>

namespace {
// Incremented at the start of every load, whether static or started by an instance, so a finished
// load can tell that a later one has begun.
int loadGeneration = 0;
} // namespace

CustomLocalisationState::CustomLocalisationState(QObject *parent)
    : QObject(parent)
    , Loggable(QStringLiteral("CustomLocalisation"))
    , _l10n(getIt<LocalizationService>())
    , _locale(_l10n.currentLanguageCode())
{
    connect(&_l10n, &LocalizationService::localeChangeRequested, this,
            [this](const QString &text) { startDetached(QStringLiteral("switchTo"), switchTo(text)); });
}

AppLocale CustomLocalisationState::parseLocaleText(const QString &text)
{
    // Example: "  de-at " trims and splits into ["de", "at"], giving language "de" and country
    // "AT". With more parts, the country comes from the last one.
    const QStringList parts = text.trimmed().split(QRegularExpression(QStringLiteral("[_-]")));
    AppLocale locale;
    static const QRegularExpression language(QStringLiteral("^[A-Za-z]{2,3}$"));
    if (parts.isEmpty() || !language.match(parts.first()).hasMatch())
        return locale;
    locale.languageCode = parts.first().toLower();
    if (parts.size() > 1)
        locale.countryCode = parts.last().toUpper();
    return locale;
}

AppLocale CustomLocalisationState::startLocale(const std::optional<QString> &remembered, const QLocale &device)
{
    // An empty remembered string counts as none, so the device locale name, such as "en_US", is
    // parsed instead.
    const AppLocale wanted = remembered && !remembered->isEmpty() ? parseLocaleText(*remembered) : parseLocaleText(device.name());
    for (const AppLocale &supported : LocalizationService::supportedLocales()) {
        if (supported.languageCode == wanted.languageCode)
            return supported;
    }
    return AppLocale{QStringLiteral("de"), {}, {}};
}

QCoro::Task<void> CustomLocalisationState::initialise(KeyValueStore &store, LocalizationService &l10n)
{
    const std::optional<QString> remembered = store.getString(LocalizationService::localeKey);
    const AppLocale locale = startLocale(remembered, QLocale::system());
    co_await loadLocale(locale, l10n);
}

QCoro::Task<void> CustomLocalisationState::loadLocale(AppLocale locale, LocalizationService &l10n)
{
    const int generation = ++loadGeneration;
    CustomAssetLoader loader;
    Json table = Json::object();
    try {
        table = co_await loader.load(assetPath, locale);
    } catch (const std::exception &e) {
        LoggingService::report(QStringLiteral("CustomLocalisation"), QStringLiteral("loadLocale(): Ex: ") + exceptionText(e));
    }
    // If the load threw but is still the latest, the empty object table is installed. A load that
    // was overtaken installs nothing, even when it succeeded.
    if (generation != loadGeneration)
        co_return; // a later switch has been asked for meanwhile
    l10n.setCurrentTable(locale.languageCode, std::move(table));
}

QCoro::Task<void> CustomLocalisationState::switchTo(QString localeText)
{
    QPointer<CustomLocalisationState> self(this);
    const AppLocale locale = parseLocaleText(localeText);
    co_await loadLocale(locale, _l10n);
    // The state may be destroyed while the load awaits. By then loadLocale has already set the
    // table, and only this object's own update is skipped.
    if (!self)
        co_return;
    // Reads the code back from the service rather than using the parsed one, so an overtaken
    // switch reports the language actually in use.
    _locale = _l10n.currentLanguageCode();
    Q_EMIT localeChanged();
}
