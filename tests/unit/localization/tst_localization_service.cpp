/*
 * Exercises LocalizationService, its static date helpers and CustomAssetLoader. Each test builds
 * its own TestEnvironment whose locator hands out the service. Most run over a fake HTTP client
 * and an in-memory store; requestsOverTls instead uses a network client against a local TLS
 * FakeServer. The translation cache lives in the store under "translation_<code>" and
 * "translation_lastModified_<code>". getTranslation first asks for headers only, compares the
 * server's Last-Modified with the cached date, and requests the table only when the cache is not
 * current. The data-driven rows pin down the outcomes of that choice, the HTTP and cache date
 * forms, the language list, setLanguage's fallback to "de" and the loader's empty-table fallback.
 */
#include "di/locator.h"
#include "fake_http_client.h"
#include "fake_server.h"
#include "memory_key_value_store.h"
#include "platform/tls_trust.h"
#include "services/local/auth_token_service.h"
#include "services/local/domain_service.h"
#include "services/quorvel/custom_asset_loader.h"
#include "services/quorvel/localization_service.h"
#include "fixtures.h"
#include "test_environment.h"
#include "wait_task.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>

namespace {
// The header-only address and the full table address differ only in onlyHeaders=true, so the exact
// comparison in requestsTo tells a table download from a date check.
const QString dateUrl = productionBaseAddress() + QStringLiteral("proxy/api/public/translations?part=checkinApp&onlyHeaders=true&language=de");
const QString tableUrl = productionBaseAddress() + QStringLiteral("proxy/api/public/translations?part=checkinApp&language=de");
const QString languagesUrl = productionBaseAddress() + QStringLiteral("proxy/api/public/translations/languages");

// Builds answer headers for the fakes. An empty value leaves out last-modified entirely, which is
// how rows model a server answer without that header.
HttpHeaders lastModified(const QByteArray &value)
{
    HttpHeaders headers{{"content-type", "application/json"}};
    if (!value.isEmpty())
        headers.append({"last-modified", value});
    return headers;
}

// Counts recorded requests whose URL equals url exactly. Requests to any other address, including
// the header-only variant of the table address, are not counted.
int requestsTo(const FakeHttpClient &http, const QString &url)
{
    int count = 0;
    for (const HttpRequest &request : http.requests)
        count += request.url == url ? 1 : 0;
    return count;
}

} // namespace

class TestLocalizationService : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // When the cache is used, when the table is downloaded, and what the cache holds afterwards.
    void cacheDecisions_data()
    {
        QTest::addColumn<QString>("cachedText");   // empty: none
        QTest::addColumn<QString>("cachedDate");   // empty: none
        QTest::addColumn<int>("dateStatus");       // 0: no connection at all
        QTest::addColumn<QByteArray>("dateHeader");
        QTest::addColumn<int>("tableStatus");
        QTest::addColumn<QByteArray>("tableBody");
        QTest::addColumn<QByteArray>("tableHeader");
        // expected is the text getTranslation returns and downloads is the number of table
        // requests. The two After columns are the store contents afterwards, empty meaning absent
        // or empty.
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("downloads");
        QTest::addColumn<QString>("cachedTextAfter");
        QTest::addColumn<QString>("cachedDateAfter");

        const QString old = QStringLiteral(R"({"A":"alt"})");
        const QByteArray fresh = R"({"A":"neu"})";
        // The same instant twice: noon as the server's RFC 1123 header and noonText as the cache
        // writes it. secondBefore is one second earlier, which is enough to make the cache stale.
        const QByteArray noon = "Wed, 01 May 2024 12:00:00 GMT";
        const QString noonText = QStringLiteral("2024-05-01 12:00:00.000Z");
        const QString secondBefore = QStringLiteral("2024-05-01 11:59:59.000Z");

        // Equal dates keep the cache: no table request at all, and the store stays as it was.
        QTest::newRow("same date: cache") << old << noonText << 200 << noon << 200 << fresh << noon << old << 0 << old << noonText;
        QTest::newRow("cache newer: cache") << old << "2024-05-02 08:00:00.000Z" << 200 << noon << 200 << fresh << noon << old << 0 << old << "2024-05-02 08:00:00.000Z";
        // A cache one second older than Last-Modified loses. The table is fetched, and both the
        // text and the server's date are stored.
        QTest::newRow("one second older: download") << old << secondBefore << 200 << noon << 200 << fresh << noon << QString::fromUtf8(fresh) << 1 << QString::fromUtf8(fresh) << noonText;
        // A missing or unparsable cached date counts as stale.
        QTest::newRow("no cached date: download") << old << "" << 200 << noon << 200 << fresh << noon << QString::fromUtf8(fresh) << 1 << QString::fromUtf8(fresh) << noonText;
        QTest::newRow("unreadable cached date: download") << old << "gestern" << 200 << noon << 200 << fresh << noon << QString::fromUtf8(fresh) << 1 << QString::fromUtf8(fresh) << noonText;
        // Without a usable server date (missing header, or status 500 in the next row) the cache
        // cannot be judged current, so the table is fetched even though the cached date matches.
        QTest::newRow("date answer without Last-Modified: download") << old << noonText << 200 << QByteArray() << 200 << fresh << noon << QString::fromUtf8(fresh) << 1 << QString::fromUtf8(fresh) << noonText;
        QTest::newRow("date answer 500: download") << old << noonText << 500 << noon << 200 << fresh << noon << QString::fromUtf8(fresh) << 1 << QString::fromUtf8(fresh) << noonText;
        // The new table is stored and returned, but with no Last-Modified on it the old cached
        // date stays. The cached date therefore still reads one second before the server's.
        QTest::newRow("table without Last-Modified: cached, date kept") << old << secondBefore << 200 << noon << 200 << fresh << QByteArray() << QString::fromUtf8(fresh) << 1 << QString::fromUtf8(fresh) << secondBefore;
        // A cached empty object counts as no cache, even with a current date.
        QTest::newRow("cached {} with current date: download") << "{}" << noonText << 200 << noon << 200 << fresh << noon << QString::fromUtf8(fresh) << 1 << QString::fromUtf8(fresh) << noonText;
        // A 404 yields "{}" to the caller, while the cache keeps its old text and date.
        QTest::newRow("table 404: {} though cached") << old << secondBefore << 200 << noon << 404 << QByteArray(R"({"error":"x"})") << noon << "{}" << 1 << old << secondBefore;
        // Bodies that are not a JSON object in valid UTF-8 are refused. The old cached text is
        // returned, and the store is not overwritten.
        QTest::newRow("table html: cache kept and used") << old << secondBefore << 200 << noon << 200 << QByteArray("<html>proxy</html>") << noon << old << 1 << old << secondBefore;
        QTest::newRow("table a list: cache kept and used") << old << secondBefore << 200 << noon << 200 << QByteArray("[]") << noon << old << 1 << old << secondBefore;
        QTest::newRow("table invalid utf-8: cache used") << old << secondBefore << 200 << noon << 200 << QByteArray("{\"A\":\"\xff\"}") << noon << old << 1 << old << secondBefore;
        // With no connection the date check fails, so the table request is still made and recorded
        // by the fake; the cache then answers.
        QTest::newRow("no connection, cache filled") << old << noonText << 0 << QByteArray() << 0 << QByteArray() << QByteArray() << old << 1 << old << noonText;
        // No cache and no connection: the caller gets "{}" and nothing is stored.
        QTest::newRow("no connection, cache empty") << "" << "" << 0 << QByteArray() << 0 << QByteArray() << QByteArray() << "{}" << 1 << "" << "";
    }
    void cacheDecisions()
    {
        QFETCH(QString, cachedText);
        QFETCH(QString, cachedDate);
        QFETCH(int, dateStatus);
        QFETCH(QByteArray, dateHeader);
        QFETCH(int, tableStatus);
        QFETCH(QByteArray, tableBody);
        QFETCH(QByteArray, tableHeader);
        QFETCH(QString, expected);
        QFETCH(int, downloads);
        QFETCH(QString, cachedTextAfter);
        QFETCH(QString, cachedDateAfter);
        TestEnvironment env;
        env.setupLocator();
        env.startLogging();
        // Empty columns leave the key unwritten rather than storing an empty string.
        if (!cachedText.isEmpty())
            env.store().setString(QStringLiteral("translation_de"), cachedText);
        if (!cachedDate.isEmpty())
            env.store().setString(QStringLiteral("translation_lastModified_de"), cachedDate);
        // A dateStatus of 0 switches the fake to failing with a network error. The rows that use
        // it also give table status 0, and the routes below are registered regardless.
        if (dateStatus == 0)
            env.http().failWith(QStringLiteral("Network unreachable"));
        env.http().on("GET", dateUrl, HttpResponse{dateStatus, lastModified(dateHeader), {}});
        env.http().on("GET", tableUrl, HttpResponse{tableStatus, lastModified(tableHeader), tableBody});

        QCOMPARE(waitTask(getIt<LocalizationService>().getTranslation(QStringLiteral("de"))), expected);
        QCOMPARE(requestsTo(env.http(), tableUrl), downloads);
        QCOMPARE(env.store().getString(QStringLiteral("translation_de")).value_or(QString()), cachedTextAfter);
        QCOMPARE(env.store().getString(QStringLiteral("translation_lastModified_de")).value_or(QString()), cachedDateAfter);
        // When a table was requested but the old cached text came back (a refused body or no
        // connection), the backend path must have logged an error line.
        if (downloads && expected == cachedText && !cachedText.isEmpty())
            QVERIFY(logText().contains(QStringLiteral("[LocalizationService]: getTranslationFromBackend(): Error: ")));
    }

    // Runs end to end over TLS. It uses a network HTTP client, adds the fake server's CA as
    // trusted, and points the service at the server through current_domain.
    void requestsOverTls()
    {
        FakeServer server;
        QVERIFY(server.start());
        TestEnvironment env(TestEnvironment::Http::Network);
        env.setupLocator();
        addTrustedRootCertificateFile(FakeServer::caPath());
        env.store().setString(QStringLiteral("current_domain"), server.baseUrl());
        // Signed in or not, these requests carry no authorisation.
        waitTask(getIt<AuthTokenService>().saveAuthToken({QStringLiteral("tok"), QStringLiteral("r"), 36000, QDateTime::currentDateTime()}));
        const QByteArray table = fixture(QStringLiteral("localization/translation_de.json"));
        // The date route answers with headers and an empty body, matching the onlyHeaders request.
        server.on("GET", QStringLiteral("proxy/api/public/translations?part=checkinApp&onlyHeaders=true&language=de"),
                  FakeResponse{200, {{"Last-Modified", "Wed, 01 May 2024 12:00:00 GMT"}, {"hmtranslationversion", "17"}}, {}, false});
        server.on("GET", QStringLiteral("proxy/api/public/translations?part=checkinApp&language=de"),
                  FakeResponse{200, {{"Content-Type", "application/json"}, {"Last-Modified", "Wed, 01 May 2024 12:00:00 GMT"}}, table, false});
        server.on("GET", QStringLiteral("proxy/api/public/translations/languages"), FakeResponse::json(200, fixture(QStringLiteral("localization/languages.json"))));
        LocalizationService &l10n = getIt<LocalizationService>();

        // The loader downloads the table through the service. The cache key carries only the
        // language; the country AT does not appear in it.
        const Json loaded = waitTask(CustomAssetLoader().load(QStringLiteral("assets/translations"), AppLocale{QStringLiteral("de"), {}, QStringLiteral("AT")}));
        QCOMPARE(loaded["SCANNER"]["DEFAULT_TITLE"].get<std::string>(), std::string("Bitte scannen"));
        QCOMPARE(env.store().getString(QStringLiteral("translation_de")), QString::fromUtf8(table));
        QCOMPARE(env.store().getString(QStringLiteral("translation_lastModified_de")), QStringLiteral("2024-05-01 12:00:00.000Z"));
        QCOMPARE(waitTask(l10n.getLanguages()).size(), 5);

        // Exactly three requests are expected: the date check, the table and the language list.
        // Each must be a GET with a JSON Content-Type. Both spellings of authorization are checked
        // so the test does not rest on how hasHeaderNamed treats case.
        QCOMPARE(server.requests().size(), 3);
        for (const RecordedRequest &request : server.requests()) {
            QCOMPARE(request.method, QByteArray("GET"));
            QCOMPARE(request.header("Content-Type"), QByteArray("application/json; charset=UTF-8"));
            QVERIFY(!request.hasHeaderNamed("authorization"));
            QVERIFY(!request.hasHeaderNamed("Authorization"));
        }
        // The second load finds the cache current and downloads nothing.
        waitTask(CustomAssetLoader().load(QString(), AppLocale{QStringLiteral("de"), {}, {}}));
        // Only one request was added, and it was the header-only date check.
        QCOMPARE(server.requests().size(), 4);
        QVERIFY(server.lastRequest().target.contains(QStringLiteral("onlyHeaders=true")));
    }

    void httpDates_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QString>("expected"); // empty: none
        // Header dates in the three HTTP forms are accepted and rendered in the cache's own form.
        // Anything not in GMT or not a real date gives no date.
        QTest::newRow("RFC 1123") << QByteArray("Wed, 01 May 2024 12:00:00 GMT") << "2024-05-01 12:00:00.000Z";
        QTest::newRow("RFC 850") << QByteArray("Wednesday, 01-May-24 12:00:00 GMT") << "2024-05-01 12:00:00.000Z";
        // asctime pads a one-digit day with a space, hence the two blanks.
        QTest::newRow("asctime, one-digit day") << QByteArray("Wed May  1 12:00:00 2024") << "2024-05-01 12:00:00.000Z";
        QTest::newRow("asctime, two-digit day") << QByteArray("Fri Dec 31 23:59:59 1999") << "1999-12-31 23:59:59.000Z";
        QTest::newRow("not GMT") << QByteArray("Wed, 01 May 2024 12:00:00 CEST") << "";
        QTest::newRow("ISO text") << QByteArray("2024-05-01T12:00:00Z") << "";
        // 31 February is refused rather than rolled over into March. In the next row, "Mai" is not
        // an English month name.
        QTest::newRow("no such day") << QByteArray("Fri, 31 Feb 2024 12:00:00 GMT") << "";
        QTest::newRow("no such month") << QByteArray("Wed, 01 Mai 2024 12:00:00 GMT") << "";
        QTest::newRow("garbage") << QByteArray("morgen") << "";
    }
    // Parses the header and writes the date as cache text. It then checks that reading that text
    // back gives the same QDateTime.
    void httpDates()
    {
        QFETCH(QByteArray, value);
        QFETCH(QString, expected);
        TestEnvironment env;
        env.setupLocator();
        // Header names are compared in lower case.
        const std::optional<QDateTime> date = getIt<LocalizationService>().getLastModifiedDateFromHttpHeader({{"Last-Modified", value}});
        QCOMPARE(date ? LocalizationService::cacheDateText(*date) : QString(), expected);
        if (date) // written in UTC whatever the zone (tests run in Europe/Berlin)
            QCOMPARE(LocalizationService::parseCacheDate(expected), date);
    }

    // The cache's own date form, read back from the settings.
    void cacheDates_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("expected"); // as written again; empty: none
        QTest::newRow("as written") << "2024-05-01 12:00:00.000Z" << "2024-05-01 12:00:00.000Z";
        // Text without Z is read as local time: 14:00 in Berlin summer time (UTC+2) is 12:00 UTC.
        QTest::newRow("local time without Z") << "2024-05-01 14:00:00" << "2024-05-01 12:00:00.000Z";
        // The T separator is accepted, and microseconds are cut to milliseconds: .123456 becomes
        // .123.
        QTest::newRow("microseconds") << "2024-05-01T12:00:00.123456Z" << "2024-05-01 12:00:00.123Z";
        // Seconds may be missing; they are written back as :00.000.
        QTest::newRow("first day of year one") << "0001-01-01 00:00Z" << "0001-01-01 00:00:00.000Z";
        // Local midnight of year one is in the year before it in UTC, which the form cannot hold.
        QTest::newRow("before year one in UTC") << "0001-01-01 00:00" << "";
        // 30 February is refused.
        QTest::newRow("no such day") << "2024-02-30 12:00Z" << "";
    }
    // Parses the stored text and checks that formatting it and parsing it again gives the same
    // date.
    void cacheDates()
    {
        QFETCH(QString, stored);
        QFETCH(QString, expected);
        const std::optional<QDateTime> date = LocalizationService::parseCacheDate(stored);
        QCOMPARE(date ? LocalizationService::cacheDateText(*date) : QString(), expected);
        if (date)
            QCOMPARE(LocalizationService::parseCacheDate(expected), date);
    }

    // An empty language code makes no cache key. The read finds nothing even though
    // "translation_lastModified_" is stored, and both saves leave the store's write count
    // unchanged.
    void emptyLanguageCodeTouchesNoCache()
    {
        TestEnvironment env;
        env.setupLocator();
        LocalizationService &l10n = getIt<LocalizationService>();
        env.store().setString(QStringLiteral("translation_lastModified_"), QStringLiteral("2024-05-01 12:00:00.000Z"));
        QVERIFY(!waitTask(l10n.getTranslationDateFromCache(QString())).has_value());
        const int writes = env.store().writes;
        waitTask(l10n.saveTranslationDateToCache(QString(), QDateTime::currentDateTime()));
        waitTask(l10n.saveTranslationToCache(QString(), QStringLiteral("{}")));
        QCOMPARE(env.store().writes, writes);
    }

    // The list keeps the server's order. An entry without languageCode still appears, with an
    // empty optional.
    void languages()
    {
        TestEnvironment env;
        env.setupLocator();
        env.http().on("GET", languagesUrl, HttpResponse{200, {}, fixture(QStringLiteral("localization/languages.json"))});
        const QList<LanguageResponse> list = waitTask(getIt<LocalizationService>().getLanguages());
        QCOMPARE(list.size(), 5);
        QCOMPARE(list.at(0).languageCode, QStringLiteral("de"));
        QCOMPARE(list.at(1).languageCode, QStringLiteral("nl"));
        QCOMPARE(list.at(2).languageCode, QStringLiteral("en"));
        QCOMPARE(list.at(3).languageCode, QStringLiteral("de-DE-x-lvariant-DU"));
        QVERIFY(!list.at(4).languageCode.has_value());
    }

    // Any failure, from transport to a single wrongly typed field, yields an empty list instead of
    // a partial one.
    void languageFailures_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("500") << 500 << QByteArray("[]");
        QTest::newRow("no connection") << 0 << QByteArray();
        QTest::newRow("html") << 200 << QByteArray("<html/>");
        QTest::newRow("object") << 200 << QByteArray(R"({"languageCode":"de"})");
        QTest::newRow("code a number") << 200 << QByteArray(R"([{"languageCode":1}])");
        QTest::newRow("created a text") << 200 << QByteArray(R"([{"languageCode":"de","created":"gestern"}])");
        // A decimal where a whole number is expected fails the whole list.
        QTest::newRow("sortOder a decimal") << 200 << QByteArray(R"([{"languageCode":"de","sortOder":1.5}])");
        QTest::newRow("item a text") << 200 << QByteArray(R"(["de"])");
    }
    void languageFailures()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        TestEnvironment env;
        env.setupLocator();
        if (status == 0)
            env.http().failWith(QStringLiteral("Connection refused"));
        env.http().on("GET", languagesUrl, HttpResponse{status, {}, body});
        QVERIFY(waitTask(getIt<LocalizationService>().getLanguages()).isEmpty());
    }

    // Only en and fr pass through. Other codes, including nl and the Du-Form that the language
    // list offers, fall back to "de" with an error line.
    void setLanguage_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("fallback");
        QTest::newRow("en") << "en" << "en" << false;
        QTest::newRow("fr") << "fr" << "fr" << false;
        QTest::newRow("nl not supported") << "nl" << "de" << true;
        QTest::newRow("Du-Form not supported") << "de-DE-x-lvariant-DU" << "de" << true;
        QTest::newRow("with country not supported") << "en_GB" << "de" << true;
    }
    // Each call must emit localeChangeRequested once with the resolved code and store that code
    // under "locale".
    void setLanguage()
    {
        QFETCH(QString, code);
        QFETCH(QString, expected);
        QFETCH(bool, fallback);
        TestEnvironment env;
        env.setupLocator();
        env.startLogging();
        LocalizationService &l10n = getIt<LocalizationService>();
        QSignalSpy requests(&l10n, &LocalizationService::localeChangeRequested);
        l10n.setLanguage(code);
        QCOMPARE(requests.count(), 1);
        QCOMPARE(requests.first().first().toString(), expected);
        QCOMPARE(env.store().getString(QStringLiteral("locale")), expected);
        QCOMPARE(logText().contains(QStringLiteral("[ERROR]: [LocalizationService]: getLanguages(): language not supported. Set to 'de'")), fallback);
    }

    // In this environment setLanguage finds no context, so it logs the error and writes no locale.
    void setLanguageWithoutRootDoesNothing()
    {
        TestEnvironment env;
        env.setupLocator();
        env.startLogging();
        getIt<LocalizationService>().setLanguage(QStringLiteral("en"));
        QVERIFY(!env.store().contains(QStringLiteral("locale")));
        QVERIFY(logText().contains(QStringLiteral("[LocalizationService]: setLanguage(): Error: No Context")));
    }

    void languageNames_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::newRow("de") << "de" << "Deutsch";
        QTest::newRow("Du-Form") << "de-DE-x-lvariant-DU" << "Deutsch (Du-Form)";
        QTest::newRow("uk") << "uk" << "Українська";
        QTest::newRow("cs") << "cs" << "Čeština";
        // Unknown codes come back unchanged as their own name.
        QTest::newRow("unknown") << "sv" << "sv";
    }
    void languageNames()
    {
        QFETCH(QString, code);
        QFETCH(QString, name);
        QCOMPARE(LocalizationService::getLanguageName(code), name);
    }

    void loaderFallsBackToEmptyTable()
    {
        TestEnvironment env;
        env.setupLocator();
        // A damaged cache entry and no server: the loader still answers with a table.
        env.store().setString(QStringLiteral("translation_fr"), QStringLiteral("{\"A\":"));
        env.http().failWith(QStringLiteral("Network unreachable"));
        const Json table = waitTask(CustomAssetLoader().load(QString(), AppLocale{QStringLiteral("fr"), {}, QStringLiteral("FR")}));
        QVERIFY(table.is_object());
        QVERIFY(table.empty());
        // The failed table request still went out. Its query carries only the language, not the
        // country FR.
        QVERIFY(env.http().requests.last().url.endsWith(QStringLiteral("&language=fr")));
    }
};

QTEST_GUILESS_MAIN(TestLocalizationService)
#include "tst_localization_service.moc"
