#include "language_modal_state.h"

#include "di/locator.h"
#include "services/local/navigation_service.h"
#include "services/local/snackbar_service.h"
#include "services/quorvel/localization_service.h"

LanguageModalState::LanguageModalState(QObject *parent)
    : QObject(parent)
    , Loggable(QStringLiteral("LanguageModal"))
    , _l10n(getIt<LocalizationService>())
    , _navigation(getIt<NavigationService>())
{
    connect(&_l10n, &LocalizationService::tableChanged, this, &LanguageModalState::buttonsChanged);
}

void LanguageModalState::setLanguageCodes(const QVariantList &codes)
{
    _codes = codes;
    Q_EMIT buttonsChanged();
}

QVariantList LanguageModalState::buttons() const
{
    const LocalizationService &l10n = _l10n;
    QVariantList result;
    for (const QVariant &entry : _codes) {
        const QString code = entry.isNull() ? QString() : entry.toString();
        log(QStringLiteral("isLanguageSupported(): ") + (code.isEmpty() ? QStringLiteral("no-code") : code));
        if (code.isEmpty() || !l10n.isLocaleSupported(LocalizationService::getLocaleForLanguageCode(code)))
            continue;
        result.append(QVariantMap{{QStringLiteral("code"), code},
                                  {QStringLiteral("name"), LocalizationService::getLanguageName(code)},
                                  {QStringLiteral("current"), code == l10n.currentLanguageCode()}});
    }
    return result;
}

void LanguageModalState::onPressed(const QString &code)
{
    log(QStringLiteral("onPressed() language: ") + code);
    _l10n.setLanguage(code.isEmpty() ? QStringLiteral("de") : code);
    _navigation.navigateBack();
}

QCoro::Task<QVariantList> LanguageModalState::availableLanguageCodes(LocalizationService &l10n, SnackbarService &snackbar)
{
    const QList<LanguageResponse> languages = co_await l10n.getLanguages();
    if (languages.isEmpty()) {
        snackbar.showSnackBar(l10n.translate(QStringLiteral("LANGUAGES.COULD_NOT_LOAD")), true);
        co_return QVariantList();
    }
    QVariantList codes;
    for (const LanguageResponse &language : languages)
        codes.append(language.languageCode ? QVariant(*language.languageCode) : QVariant());
    co_return codes;
}
