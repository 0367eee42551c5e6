#pragma once

#include "entities/quorvel/localization/language_response.h"
#include "services/local/logging_service.h"

#include <QLocale>
#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <optional>
#include <qcoro/qcorotask.h>

class KeyValueStore;
class LocalizationService;

// The localisation root: decides the language the application starts in, loads its table through
// CustomAssetLoader, and switches the table when LocalizationService.setLanguage asks for another
// locale (every text bound to L10n.revision is looked up again).
class CustomLocalisationState : public QObject, private Loggable
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString locale READ locale NOTIFY localeChanged)
public:
    static inline const QString assetPath = QStringLiteral("assets/translations");

    explicit CustomLocalisationState(QObject *parent = nullptr);

    QString locale() const { return _locale; }

    // The remembered locale if one is stored, else the device's; then the first supported locale
    // of that language, else German.
    static AppLocale startLocale(const std::optional<QString> &remembered, const QLocale &device);
    // "de", "de_AT", "de-AT" → language and country; anything else gives an empty language.
    static AppLocale parseLocaleText(const QString &text);
    // Reads "locale" once and loads the start language's table.
    static QCoro::Task<void> initialise(KeyValueStore &store, LocalizationService &l10n);
    // Loads the table of a locale and makes it current; of overlapping loads the last asked wins.
    static QCoro::Task<void> loadLocale(AppLocale locale, LocalizationService &l10n);

Q_SIGNALS:
    void localeChanged();

private:
    QCoro::Task<void> switchTo(QString localeText);

    LocalizationService &_l10n;
    QString _locale;
};
