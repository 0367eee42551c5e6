/*
 * Holds the current translation table and looks dotted keys up in it, and fetches tables from the
 * server with a per-language cache in the key-value store. getTranslation first asks for the
 * table's Last-Modified date with a headers-only request and compares it with the date cached
 * beside the text; a cache at least as new is served, otherwise the full table is downloaded,
 * checked to be a JSON object and stored with its date. Failures fall back to the cache, then to
 * "{}". setLanguage stores the locale and signals the localisation root, which later installs the
 * loaded table through setCurrentTable.
 */
#include "localization_service.h"

#include "di/locator.h"
#include "base/exceptions.h"
#include "platform/key_value_store.h"

#include <QHash>
#include <QMetaMethod>
#include <QRegularExpression>
#include <QTimeZone>

namespace {
// A member whose whole name is the key wins; otherwise each dot may separate one level.
const Json *lookup(const Json &node, const std::string &key)
{
    if (!node.is_object())
        return nullptr;
    // Example: for "A.B.C" the member named "A.B.C" is tried whole, then "A" holding "B.C", then
    // "A.B" holding "C"; the first string found along these splits wins, and members that are not
    // objects are skipped.
    if (auto it = node.find(key); it != node.end() && it->is_string())
        return &*it;
    for (std::size_t dot = key.find('.'); dot != std::string::npos; dot = key.find('.', dot + 1)) {
        auto it = node.find(key.substr(0, dot));
        if (it == node.end() || !it->is_object())
            continue;
        if (const Json *found = lookup(*it, key.substr(dot + 1)))
            return found;
    }
    return nullptr;
}

int monthNumber(const QString &name)
{
    static const QStringList months{QStringLiteral("Jan"), QStringLiteral("Feb"), QStringLiteral("Mar"), QStringLiteral("Apr"),
                                    QStringLiteral("May"), QStringLiteral("Jun"), QStringLiteral("Jul"), QStringLiteral("Aug"),
                                    QStringLiteral("Sep"), QStringLiteral("Oct"), QStringLiteral("Nov"), QStringLiteral("Dec")};
    // A three-letter English abbreviation, matched case-sensitively, maps to 1 to 12; an unknown
    // name gives 0 (index -1 plus 1), which makes the QDate invalid so utcDate returns none.
    return int(months.indexOf(name)) + 1;
}

std::optional<QDateTime> utcDate(int year, int month, int day, int hour, int minute, int second, int msec = 0)
{
    const QDate date(year, month, day);
    const QTime time(hour, minute, second, msec);
    // Out-of-range fields, such as day 31 of a 30-day month or hour 24, give none instead of an
    // invalid QDateTime.
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(date, time, QTimeZone::utc());
}

QString dateTrace(const std::optional<QDateTime> &date)
{
    return date ? LocalizationService::cacheDateText(*date) : QStringLiteral("null");
}

// Sent as the Content-Type of every translation GET.
const QByteArray translationContentType = "application/json; charset=UTF-8";
} // namespace

LocalizationService::LocalizationService()
    : ApiService(QStringLiteral("LocalizationService"))
    , _store(getIt<KeyValueStore>())
{
}

QString LocalizationService::translate(const QString &key) const
{
    // lookup only returns string members, so reading the value as std::string always finds a
    // string.
    if (const Json *value = lookup(_table, key.toStdString()))
        return QString::fromStdString(value->get<std::string>());
    // Server messages come here as keys too: only their bounded log form is remembered.
    const QString shown = logValue(key);
    if (!_reportedMissing.contains(shown)) {
        _reportedMissing.insert(shown);
        log(QStringLiteral("translate(): Warning: key not found: ") + shown);
    }
    return key;
}

void LocalizationService::setCurrentTable(const QString &languageCode, Json table)
{
    _currentLanguageCode = languageCode;
    // A table that is no object is replaced by an empty one, so lookup always starts at an object
    // and every key then falls back to itself.
    _table = table.is_object() ? std::move(table) : Json::object();
    // Cleared before the signal, so missing keys of the new table are reported again when screens
    // redraw on tableChanged.
    _reportedMissing.clear();
    Q_EMIT tableChanged();
}

// --- server and cache -------------------------------------------------------------------------

QCoro::Task<HttpResponse> LocalizationService::sendTranslationRequest(QString operation, QString path)
{
    // Only a Content-Type header is set and the request goes out through send, so no sign-in is
    // needed for it.
    const QString url = co_await serverAddress(path);
    // Built outside the co_await: GCC 12 rejects aggregate initialisers inside it.
    HttpRequest request{"GET", url, {{"Content-Type", translationContentType}}, std::nullopt};
    co_return co_await send(operation, std::move(request));
}

// Headers, status and bounded body are logged under the operation's name; shared by the three
// translation requests.
void LocalizationService::traceResponse(const QString &operation, const HttpResponse &response) const
{
    log(operation + QStringLiteral("(): Headers: ") + response.headersText());
    log(operation + QStringLiteral("(): Status: ") + QString::number(response.statusCode));
    log(operation + QStringLiteral("(): Body: ") + bodyForLog(response.body));
}

// Each call makes at least the headers-only date request; a missing or out-of-date cache adds the
// full download.
QCoro::Task<QString> LocalizationService::getTranslation(QString languageCode)
{
    log(QStringLiteral("getTranslation()"));
    const bool upToDate = co_await isLocalTranslationUpToDate(languageCode);
    if (upToDate) {
        const QString cached = co_await getTranslationFromCache(languageCode);
        // A cached text that is empty or exactly "{}" counts as no cache, so even a current cache
        // date leads to a download.
        if (!cached.isEmpty() && cached != QStringLiteral("{}"))
            co_return cached;
    }
    co_return co_await getTranslationFromBackend(languageCode);
}

QCoro::Task<QString> LocalizationService::getTranslationFromBackend(QString languageCode)
{
    log(QStringLiteral("getTranslationFromBackend()"));
    const QString operation = QStringLiteral("getTranslationFromBackend");
    bool failed = false;
    try {
        const HttpResponse response = co_await sendTranslationRequest(
            operation, QStringLiteral("proxy/api/public/translations?part=checkinApp&language=") + pathSegment(languageCode));
        traceResponse(operation, response);
        const QString text = decodeUtf8Strict(response.body);
        // A non-200 answer returns "{}" without touching the cache, so the text and date cached
        // earlier stay as they were.
        if (response.statusCode != 200)
            co_return QStringLiteral("{}");
        // Checked before caching: an error page stored with a current date would be served from the
        // cache until the server's table changes.
        if (!parseJson(text).is_object())
            throw FormatException(QStringLiteral("translation table is not a JSON object"));
        const std::optional<QDateTime> date = getLastModifiedDateFromHttpHeader(response.headers);
        // The text is saved first; the date is replaced only when Last-Modified is readable,
        // otherwise the date stored earlier stays beside the new text.
        co_await saveTranslationToCache(languageCode, text);
        if (date)
            co_await saveTranslationDateToCache(languageCode, *date);
        co_return text;
    } catch (const std::exception &e) {
        logError(QStringLiteral("getTranslationFromBackend(): Error: ") + exceptionText(e));
        failed = true;
    }
    // Reached only through the catch: any exception in the try falls back to whatever is cached,
    // which is "{}" when nothing is.
    Q_ASSERT(failed);
    co_return co_await getTranslationFromCache(languageCode);
}

QCoro::Task<QString> LocalizationService::getTranslationFromCache(QString languageCode)
{
    log(QStringLiteral("getTranslationFromCache(): ") + logValue(languageCode));
    // An empty code would address the bare prefix key, so it is treated as having no cache.
    if (languageCode.isEmpty())
        co_return QStringLiteral("{}");
    const QString text = _store.getString(translationKeyPrefix + languageCode).value_or(QString());
    co_return text.isEmpty() ? QStringLiteral("{}") : text;
}

QCoro::Task<bool> LocalizationService::isLocalTranslationUpToDate(QString languageCode)
{
    const std::optional<QDateTime> backend = co_await getTranslationLastModifiedDateFromBackend(languageCode);
    log(QStringLiteral("isLocalTranslationUpToDate(): backend: ") + dateTrace(backend));
    // No server date (a non-200 answer or no readable header) counts as out of date, which makes
    // getTranslation download.
    if (!backend)
        co_return false;
    const std::optional<QDateTime> local = co_await getTranslationDateFromCache(languageCode);
    log(QStringLiteral("isLocalTranslationUpToDate(): local: ") + dateTrace(local));
    if (!local)
        co_return false;
    // Equal dates count as current; only a server date strictly later than the cached one forces a
    // download.
    const bool upToDate = *local >= *backend;
    log(QStringLiteral("isLocalTranslationUpToDate(): date comparaison: ") + boolText(upToDate));
    co_return upToDate;
}

QCoro::Task<std::optional<QDateTime>> LocalizationService::getTranslationLastModifiedDateFromBackend(QString languageCode)
{
    const QString operation = QStringLiteral("getTranslationLastModifiedDateFromBackend");
    try {
        const HttpResponse response = co_await sendTranslationRequest(
            operation, QStringLiteral("proxy/api/public/translations?part=checkinApp&onlyHeaders=true&language=") + pathSegment(languageCode));
        traceResponse(operation, response);
        if (response.statusCode != 200)
            co_return std::nullopt;
        log(operation + QStringLiteral("(): HMTranslationVersion: ") + QString::fromLatin1(response.header("hmtranslationversion")));
        co_return getLastModifiedDateFromHttpHeader(response.headers);
    } catch (const std::exception &e) {
        logError(operation + QStringLiteral("(): Error: Failed to read the table date"));
        logError(operation + QStringLiteral("(): Ex: ") + exceptionText(e));
    }
    // Makes the cache count as out of date, so the download is tried.
    co_return QDateTime::currentDateTime();
}

QCoro::Task<std::optional<QDateTime>> LocalizationService::getTranslationDateFromCache(QString languageCode)
{
    log(QStringLiteral("getTranslationDateFromCache(): ") + logValue(languageCode));
    if (languageCode.isEmpty())
        co_return std::nullopt;
    const QString text = _store.getString(lastModifiedKeyPrefix + languageCode).value_or(QString());
    // A stored text in no form parseCacheDate knows also gives none, which
    // isLocalTranslationUpToDate treats as no cache.
    if (text.isEmpty())
        co_return std::nullopt;
    co_return parseCacheDate(text);
}

QCoro::Task<void> LocalizationService::saveTranslationToCache(QString languageCode, QString text)
{
    log(QStringLiteral("saveTranslationToCache(): ") + logValue(languageCode));
    // Empty codes are skipped, matching the read side, which never looks at the bare prefix key.
    if (!languageCode.isEmpty())
        _store.setString(translationKeyPrefix + languageCode, text);
    co_return;
}

QCoro::Task<void> LocalizationService::saveTranslationDateToCache(QString languageCode, QDateTime date)
{
    log(QStringLiteral("saveTranslationDateToCache(): ") + logValue(languageCode));
    // Written in the UTC form of cacheDateText, so parseCacheDate reads it back as UTC through its
    // "Z".
    if (!languageCode.isEmpty())
        _store.setString(lastModifiedKeyPrefix + languageCode, cacheDateText(date));
    co_return;
}

std::optional<QDateTime> LocalizationService::getLastModifiedDateFromHttpHeader(const HttpHeaders &headers) const
{
    for (const auto &[name, value] : headers) {
        // Header names compare case-insensitively; the first non-empty Last-Modified decides, and
        // when it is unreadable the search stops with none instead of trying later headers.
        if (name.toLower() != "last-modified" || value.isEmpty())
            continue;
        const std::optional<QDateTime> date = parseHttpDate(QString::fromLatin1(value));
        if (!date)
            logError(QStringLiteral("getLastModifiedDateFromHttpHeader(): Error: not an HTTP date: ") + QString::fromLatin1(value));
        return date;
    }
    return std::nullopt;
}

QCoro::Task<QList<LanguageResponse>> LocalizationService::getLanguages()
{
    log(QStringLiteral("getLanguages()"));
    const QString operation = QStringLiteral("getLanguages");
    try {
        const HttpResponse response =
            co_await sendTranslationRequest(operation, QStringLiteral("proxy/api/public/translations/languages"));
        traceResponse(operation, response);
        // Any status other than 200 gives an empty list without an error line; decoding and shape
        // errors are logged in the catch and also give an empty list.
        if (response.statusCode != 200)
            co_return {};
        const Json body = decodeJsonBody(response.body);
        if (!body.is_array())
            throw TypeError(QStringLiteral("languages: expected list, got %1").arg(QLatin1String(body.type_name())));
        QList<LanguageResponse> languages;
        // An element LanguageResponse::fromJson cannot read throws, which through the catch turns
        // the whole result into an empty list.
        for (const Json &item : body)
            languages.append(LanguageResponse::fromJson(item));
        co_return languages;
    } catch (const std::exception &e) {
        logError(QStringLiteral("getLanguages(): Error: ") + exceptionText(e));
    }
    co_return {};
}

// --- locale -----------------------------------------------------------------------------------

void LocalizationService::setLanguage(const QString &languageCode)
{
    // The localisation root is the screen context here: without it there is nothing to switch.
    if (!isSignalConnected(QMetaMethod::fromSignal(&LocalizationService::localeChangeRequested))) {
        logError(QStringLiteral("setLanguage(): Error: No Context"));
        return;
    }
    // The whole text becomes the language code, and isLocaleSupported compares it against
    // supportedLocales, so only those exact codes avoid the fallback.
    AppLocale locale = getLocaleForLanguageCode(languageCode);
    if (!isLocaleSupported(locale)) {
        logError(QStringLiteral("getLanguages(): language not supported. Set to 'de'"));
        locale = AppLocale{QStringLiteral("de"), {}, {}};
    }
    // Stored before the signal, so the chosen locale is kept even when loading its table fails
    // afterwards.
    _store.setString(localeKey, locale.toString());
    Q_EMIT localeChangeRequested(locale.toString());
}

QList<AppLocale> LocalizationService::supportedLocales()
{
    // Narrower than the names getLanguageName knows; that function serves any code the server
    // lists.
    return {{QStringLiteral("de"), {}, {}}, {QStringLiteral("en"), {}, {}}, {QStringLiteral("fr"), {}, {}}};
}

bool LocalizationService::isLocaleSupported(const AppLocale &locale) const
{
    log(QStringLiteral("isLocaleSupported(): ") + logValue(locale.countryCode));
    return supportedLocales().contains(locale);
}

AppLocale LocalizationService::getLocaleForLanguageCode(const QString &text)
{
    return AppLocale{text, {}, {}};
}

QString LocalizationService::getLanguageName(const QString &languageCode)
{
    static const QHash<QString, QString> names{
        {QStringLiteral("de"), QStringLiteral("Deutsch")},
        {QStringLiteral("de-DE-x-lvariant-DU"), QStringLiteral("Deutsch (Du-Form)")},
        {QStringLiteral("en"), QStringLiteral("English")},
        {QStringLiteral("nl"), QStringLiteral("Nederlands")},
        {QStringLiteral("uk"), QStringLiteral("Українська")},
        {QStringLiteral("fr"), QStringLiteral("Français")},
        {QStringLiteral("it"), QStringLiteral("Italiano")},
        {QStringLiteral("es"), QStringLiteral("Español")},
        {QStringLiteral("pl"), QStringLiteral("Polski")},
        {QStringLiteral("ru"), QStringLiteral("Русский")},
        {QStringLiteral("pt"), QStringLiteral("Português")},
        {QStringLiteral("cs"), QStringLiteral("Čeština")},
        {QStringLiteral("zh"), QStringLiteral("中文")},
        {QStringLiteral("tr"), QStringLiteral("Türkçe")},
    };
    // An unknown code is returned as its own name.
    return names.value(languageCode, languageCode);
}

// --- dates ------------------------------------------------------------------------------------

std::optional<QDateTime> LocalizationService::parseHttpDate(const QString &text)
{
    static const QRegularExpression rfc1123(
        QStringLiteral(R"(^[A-Za-z]{3}, (\d{2}) ([A-Za-z]{3}) (\d{4}) (\d{2}):(\d{2}):(\d{2}) GMT$)"));
    static const QRegularExpression rfc850(
        QStringLiteral(R"(^[A-Za-z]{6,9}, (\d{2})-([A-Za-z]{3})-(\d{2}) (\d{2}):(\d{2}):(\d{2}) GMT$)"));
    static const QRegularExpression asctime(
        QStringLiteral(R"(^[A-Za-z]{3} ([A-Za-z]{3}) ( \d|\d{2}) (\d{2}):(\d{2}):(\d{2}) (\d{4})$)"));
    const QString value = text.trimmed();
    // Trimming lets the asctime day with a leading space, such as " 5", read as 5.
    auto n = [](const QRegularExpressionMatch &m, int i) { return m.captured(i).trimmed().toInt(); };

    // Groups: day 1, month 2, year 3, then hour, minute and second.
    if (const auto m = rfc1123.match(value); m.hasMatch())
        return utcDate(n(m, 3), monthNumber(m.captured(2)), n(m, 1), n(m, 4), n(m, 5), n(m, 6));
    if (const auto m = rfc850.match(value); m.hasMatch()) {
        // Two-digit years: the century that puts the date no more than 50 years ahead.
        const int currentYear = QDate::currentDate().year();
        // Example: if the current year ends in 30, the digits 94 give that century's 94, 64 years
        // ahead, so the previous century is used; 80 is exactly 50 ahead and stays.
        int year = currentYear / 100 * 100 + n(m, 3);
        if (year > currentYear + 50)
            year -= 100;
        return utcDate(year, monthNumber(m.captured(2)), n(m, 1), n(m, 4), n(m, 5), n(m, 6));
    }
    if (const auto m = asctime.match(value); m.hasMatch())
        return utcDate(n(m, 6), monthNumber(m.captured(1)), n(m, 2), n(m, 3), n(m, 4), n(m, 5));
    // Anything else gives none, including a weekday of the wrong length or a zone other than GMT
    // in the first two forms.
    return std::nullopt;
}

QString LocalizationService::cacheDateText(const QDateTime &date)
{
    // Milliseconds are kept, so a date read back from the cache compares exactly with the one that
    // was written.
    return date.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")) + QLatin1Char('Z');
}

std::optional<QDateTime> LocalizationService::parseCacheDate(const QString &text)
{
    static const QRegularExpression form(
        QStringLiteral(R"(^(\d{4})-(\d{2})-(\d{2})[ T](\d{2}):(\d{2})(?::(\d{2})(?:\.(\d{1,6}))?)?(Z)?$)"));
    const auto m = form.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    // Fraction digits past three are dropped and fewer are padded on the right: ".5" gives 500 ms,
    // ".123456" gives 123.
    const int msec = m.captured(7).isEmpty() ? 0 : m.captured(7).left(3).leftJustified(3, QLatin1Char('0')).toInt();
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    // Seconds left out read as 0, because an empty capture converts to 0.
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt(), msec);
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    // Without "Z" the text names local time.
    const QDateTime result = m.captured(8).isEmpty() ? QDateTime(date, time) : QDateTime(date, time, QTimeZone::utc());
    // Only what the form can hold once written in UTC: local midnight of year one is in the year
    // before it in UTC, and would be written as a date that does not read back.
    const int year = result.toUTC().date().year();
    // The year is checked in UTC, since that is the form cacheDateText writes.
    if (year < 1 || year > 9999)
        return std::nullopt;
    return result;
}
