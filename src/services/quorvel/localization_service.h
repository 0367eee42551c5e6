#pragma once

#include "entities/quorvel/localization/language_response.h"
#include "base/codecs.h"
#include "services/quorvel/api_service.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QSet>
#include <optional>

class KeyValueStore;

// Translation tables from the server and their cache; the key lookup every screen uses. The
// three translation requests carry no authorisation: they work before anybody signs in.
class LocalizationService : public QObject, private ApiService
{
    Q_OBJECT
public:
    static inline const QString translationKeyPrefix = QStringLiteral("translation_");
    static inline const QString lastModifiedKeyPrefix = QStringLiteral("translation_lastModified_");
    static inline const QString localeKey = QStringLiteral("locale");

    LocalizationService();

    // The current language's text for a dotted key ("SCANNER.DEFAULT_TITLE"); a key the table
    // lacks comes back unchanged, so any text may be passed through.
    QString translate(const QString &key) const;

    // Makes a loaded table the current one (the localisation root does this after loading).
    void setCurrentTable(const QString &languageCode, Json table);
    QString currentLanguageCode() const { return _currentLanguageCode; }

    // The table's JSON text: the cache when its date is not older than the server's, else a download.
    QCoro::Task<QString> getTranslation(QString languageCode);
    // Downloads and caches; "{}" for an answer other than 200; the cache when the server cannot be
    // reached or sends something that is no table.
    QCoro::Task<QString> getTranslationFromBackend(QString languageCode);
    // The cached text, or "{}" when none or empty.
    QCoro::Task<QString> getTranslationFromCache(QString languageCode);
    QCoro::Task<bool> isLocalTranslationUpToDate(QString languageCode);
    // None for an answer other than 200 or without a readable Last-Modified; the current time when
    // the server cannot be reached, so the cache counts as out of date.
    QCoro::Task<std::optional<QDateTime>> getTranslationLastModifiedDateFromBackend(QString languageCode);
    QCoro::Task<std::optional<QDateTime>> getTranslationDateFromCache(QString languageCode);
    QCoro::Task<void> saveTranslationToCache(QString languageCode, QString text);
    QCoro::Task<void> saveTranslationDateToCache(QString languageCode, QDateTime date);
    std::optional<QDateTime> getLastModifiedDateFromHttpHeader(const HttpHeaders &headers) const;
    // In the server's order; empty on any failure.
    QCoro::Task<QList<LanguageResponse>> getLanguages();

    // Switches the app's language: stores "locale" and asks the localisation root to load the
    // table. An unsupported code sets German. Without a localisation root listening there is no
    // screen to switch, and nothing happens.
    void setLanguage(const QString &languageCode);
    bool isLocaleSupported(const AppLocale &locale) const;
    static AppLocale getLocaleForLanguageCode(const QString &text);
    static QString getLanguageName(const QString &languageCode);
    static QList<AppLocale> supportedLocales();

    // HTTP dates in the three forms HTTP allows (RFC 1123, RFC 850, asctime), always GMT.
    static std::optional<QDateTime> parseHttpDate(const QString &text);
    // UTC as "yyyy-MM-dd HH:mm:ss.zzzZ".
    static QString cacheDateText(const QDateTime &date);
    // That form (also with "T", fewer digits, or without "Z" for local time); none for a date
    // outside the years 1 to 9999 in UTC, which the form cannot hold.
    static std::optional<QDateTime> parseCacheDate(const QString &text);

Q_SIGNALS:
    // The current table changed: every text on screen is to be looked up again.
    void tableChanged();
    // The localisation root loads this locale's table (CustomAssetLoader) and redraws.
    void localeChangeRequested(const QString &localeText);

private:
    QCoro::Task<HttpResponse> sendTranslationRequest(QString operation, QString path);
    void traceResponse(const QString &operation, const HttpResponse &response) const;

    KeyValueStore &_store;
    QString _currentLanguageCode;
    Json _table = Json::object();
    // Each missing key is reported once per table, not on every redraw.
    mutable QSet<QString> _reportedMissing;
};
