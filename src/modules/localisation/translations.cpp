/*
 * Exposes LocalizationService lookups to QML. Each table change bumps revision, and bindings that
 * pass it as the otherwise ignored int argument are evaluated again.
 */
#include "translations.h"

#include "di/locator.h"
#include "services/quorvel/localization_service.h"

Translations::Translations(QObject *parent)
    : QObject(parent)
    , _l10n(getIt<LocalizationService>())
{
    connect(&_l10n, &LocalizationService::tableChanged, this, [this] {
        ++_revision;
        Q_EMIT revisionChanged();
    });
}

QString Translations::languageCode() const
{
    return _l10n.currentLanguageCode();
}

QString Translations::tr(const QString &key, int) const
{
    return _l10n.translate(key);
}

QString Translations::trHelp(const QString &key, int) const
{
    return withLineBreaks(_l10n.translate(key));
}

QString Translations::withLineBreaks(QString text)
{
    // Replaces each two-character backslash-n sequence from the table with a real newline.
    return text.replace(QStringLiteral("\\n"), QStringLiteral("\n"));
}
