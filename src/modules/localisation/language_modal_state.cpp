/*
 * Builds the language sheet's buttons. A caller fetches codes with availableLanguageCodes and
 * hands them in as languageCodes. buttons filters them by what LocalizationService supports, marks
 * the current language, and is recomputed on every read. New codes or a table change emit
 * buttonsChanged, so QML reads the list again.
 */
#include "language_modal_state.h"

#include "di/locator.h"
#include "modules/layout/variant_list.h"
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

void LanguageModalState::setLanguageCodes(const QStringList &codes)
{
    _codes = codes;
    Q_EMIT buttonsChanged();
}

QList<LanguageButtonView> LanguageModalState::buttons() const
{
    const LocalizationService &l10n = _l10n;
    QList<LanguageButtonView> result;
    for (const QString &code : _codes) {
        log(QStringLiteral("isLanguageSupported(): ") + (code.isEmpty() ? QStringLiteral("no-code") : code));
        // Empty and unsupported codes are dropped and the others keep their order. For example,
        // codes ["de", "", "xx", "en"] give buttons de and en when xx is unsupported.
        if (code.isEmpty() || !l10n.isLocaleSupported(LocalizationService::getLocaleForLanguageCode(code)))
            continue;
        result.append({code, LocalizationService::getLanguageName(code), code == l10n.currentLanguageCode()});
    }
    return result;
}

QVariantList LanguageModalState::buttonsForView() const
{
    return variantListOf(buttons());
}

void LanguageModalState::onPressed(const QString &code)
{
    log(QStringLiteral("onPressed() language: ") + code);
    // An empty code falls back to "de". The sheet is left right after the language is requested.
    _l10n.setLanguage(code.isEmpty() ? QStringLiteral("de") : code);
    _navigation.navigateBack();
}

QCoro::Task<QStringList> LanguageModalState::availableLanguageCodes(LocalizationService &l10n, SnackbarService &snackbar)
{
    const QList<LanguageResponse> languages = co_await l10n.getLanguages();
    if (languages.isEmpty()) {
        // Failure is told apart from success by an empty list alone, so a server that answers with
        // no languages also shows the error notice.
        snackbar.showSnackBar(l10n.translate(QStringLiteral("LANGUAGES.COULD_NOT_LOAD")), true);
        co_return QStringList();
    }
    // A language without code keeps its place as "": the sheet leaves it out.
    QStringList codes;
    for (const LanguageResponse &language : languages)
        codes.append(language.languageCode.value_or(QString()));
    co_return codes;
}
