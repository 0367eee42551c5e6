#include "custom_localisation_state.h"

#include "di/locator.h"
#include "base/exceptions.h"
#include "platform/key_value_store.h"
#include "services/quorvel/custom_asset_loader.h"
#include "services/quorvel/localization_service.h"

#include <QPointer>
#include <QRegularExpression>

namespace {
int loadGeneration = 0;
} // namespace

CustomLocalisationState::CustomLocalisationState(QObject *parent)
    : QObject(parent)
    , Loggable(QStringLiteral("CustomLocalisation"))
    , _locale(getIt<LocalizationService>().currentLanguageCode())
{
    connect(&getIt<LocalizationService>(), &LocalizationService::localeChangeRequested, this,
            [this](const QString &text) { switchTo(text); });
}

AppLocale CustomLocalisationState::parseLocaleText(const QString &text)
{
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
    const AppLocale wanted = remembered && !remembered->isEmpty() ? parseLocaleText(*remembered) : parseLocaleText(device.name());
    for (const AppLocale &supported : LocalizationService::supportedLocales()) {
        if (supported.languageCode == wanted.languageCode)
            return supported;
    }
    return AppLocale{QStringLiteral("de"), {}, {}};
}

QCoro::Task<void> CustomLocalisationState::initialise()
{
    const std::optional<QString> remembered = getIt<KeyValueStore>().getString(LocalizationService::localeKey);
    const AppLocale locale = startLocale(remembered, QLocale::system());
    co_await loadLocale(locale);
}

QCoro::Task<void> CustomLocalisationState::loadLocale(AppLocale locale)
{
    const int generation = ++loadGeneration;
    CustomAssetLoader loader;
    Json table = Json::object();
    try {
        table = co_await loader.load(assetPath, locale);
    } catch (const std::exception &e) {
        LoggingService::report(QStringLiteral("CustomLocalisation"), QStringLiteral("loadLocale(): Ex: ") + exceptionText(e));
    }
    if (generation != loadGeneration)
        co_return; // a later switch has been asked for meanwhile
    getIt<LocalizationService>().setCurrentTable(locale.languageCode, std::move(table));
}

QCoro::Task<void> CustomLocalisationState::switchTo(QString localeText)
{
    QPointer<CustomLocalisationState> self(this);
    const AppLocale locale = parseLocaleText(localeText);
    co_await loadLocale(locale);
    if (!self)
        co_return;
    _locale = getIt<LocalizationService>().currentLanguageCode();
    Q_EMIT localeChanged();
}
