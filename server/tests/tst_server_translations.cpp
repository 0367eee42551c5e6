// Translation tables: the language list, the tables, their dates and versions.
#include "test_server.h"

#include <QtTest>

namespace {

// Reads the fixed HTTP date form (day name, day, month name, year, time and 'GMT') with the C
// locale, so English names parse whatever the system language. The result is then marked as UTC.
// An empty or differently written header gives an invalid QDateTime, which the callers' isValid
// checks catch.
QDateTime parseHttpDate(const QByteArray &value)
{
    QDateTime dt = QLocale::c().toDateTime(QString::fromLatin1(value), QStringLiteral("ddd, dd MMM yyyy hh:mm:ss 'GMT'"));
    dt.setTimeSpec(Qt::UTC);
    return dt;
}

// tablePath("fr", true) gives
// "proxy/api/public/translations?part=checkinApp&onlyHeaders=true&language=fr"; without the flag
// %1 is empty and the language follows the part directly.
QString tablePath(const QString &language, bool onlyHeaders = false)
{
    return QStringLiteral("proxy/api/public/translations?part=checkinApp%1&language=%2")
        .arg(onlyHeaders ? QStringLiteral("&onlyHeaders=true") : QString(), language);
}

} // namespace

class TstServerTranslations : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void languageList();
    void tables_data();
    void tables();
    void headersOnlyMatchesTheTable();
    void unknownTablesAreNotFound_data();
    void unknownTablesAreNotFound();
    void dateStaysUntilTheTextChanges();
    void tablesAgreeOnTheirKeys();

private:
    std::unique_ptr<TestServer> m_s;
};

void TstServerTranslations::initTestCase()
{
    // One server serves every test in this class; if it did not start, its error text is reported
    // and none of the tests run.
    m_s = std::make_unique<TestServer>();
    QVERIFY2(m_s->ok(), qPrintable(m_s->error()));
}

void TstServerTranslations::languageList()
{
    const Reply r = m_s->send("GET", QStringLiteral("proxy/api/public/translations/languages"));
    QCOMPARE(r.status, 200);
    QStringList codes;
    for (const Json &item : r.json()) {
        codes << fromStd(item["languageCode"]);
        // Each entry must carry integer sort order and modification fields, checked under the key
        // names the reply uses.
        QVERIFY(item["sortOder"].is_number_integer());
        QVERIFY(item["lastModified"].is_number_integer());
    }
    // The codes are compared as a list, so the reply must hold exactly these languages in this
    // order.
    QCOMPARE(codes, (QStringList{"de", "de-DE-x-lvariant-DU", "en", "fr", "nl"}));
}

void TstServerTranslations::tables_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("loginButton");
    QTest::newRow("de") << "de" << "Anmelden";
    QTest::newRow("en") << "en" << "Sign in";
    QTest::newRow("fr") << "fr" << "Se connecter";
    // The last two rows expect another language's text: the informal German variant gets the
    // German button, Dutch the English one.
    QTest::newRow("informal German reads German") << "de-DE-x-lvariant-DU" << "Anmelden";
    QTest::newRow("Dutch reads English") << "nl" << "Sign in";
}

void TstServerTranslations::tables()
{
    QFETCH(QString, language);
    QFETCH(QString, loginButton);
    const Reply r = m_s->send("GET", tablePath(language));
    QCOMPARE(r.status, 200);
    const Json table = r.json();
    QCOMPARE(fromStd(table["LOGIN"]["LOGIN_BUTTON"]), loginButton);
    // The notice of a sign-in kept in memory only has a text of its own in every table.
    QVERIFY(table["LOGIN"].contains("SIGN_IN_NOT_PERSISTENT"));
    QVERIFY(!fromStd(table["LOGIN"]["SIGN_IN_NOT_PERSISTENT"]).isEmpty());
    // Every table reply must carry a parseable Last-Modified date and a non-empty version header.
    QVERIFY(parseHttpDate(r.header("Last-Modified")).isValid());
    QVERIFY(!r.header("hmtranslationversion").isEmpty());
}

void TstServerTranslations::headersOnlyMatchesTheTable()
{
    const Reply table = m_s->send("GET", tablePath("fr"));
    const Reply headers = m_s->send("GET", tablePath("fr", true));
    QCOMPARE(headers.status, 200);
    // The headers-only form answers 200 with no body, yet with the same date and version as the
    // full French table.
    QVERIFY(headers.body.isEmpty());
    QCOMPARE(headers.header("Last-Modified"), table.header("Last-Modified"));
    QCOMPARE(headers.header("hmtranslationversion"), table.header("hmtranslationversion"));
    // The date is the moment the table came to be, not the moment of the request.
    QVERIFY(parseHttpDate(table.header("Last-Modified")) <= QDateTime::currentDateTimeUtc());
}

void TstServerTranslations::unknownTablesAreNotFound_data()
{
    QTest::addColumn<QString>("path");
    // Three requests that name no existing table: an unoffered code, no language at all and
    // another part. Each must be a 404 without a date header.
    QTest::newRow("language not offered") << tablePath("xx");
    QTest::newRow("no language") << QStringLiteral("proxy/api/public/translations?part=checkinApp");
    QTest::newRow("other part") << QStringLiteral("proxy/api/public/translations?part=webApp&language=de");
}

void TstServerTranslations::unknownTablesAreNotFound()
{
    QFETCH(QString, path);
    const Reply r = m_s->send("GET", path);
    QCOMPARE(r.status, 404);
    QVERIFY(r.header("Last-Modified").isEmpty());
}

void TstServerTranslations::dateStaysUntilTheTextChanges()
{
    // Headers of the German table from the running server, taken before a second server is started
    // on its data directory.
    const Reply before = m_s->send("GET", tablePath("de", true));
    // A restart on the same data keeps date and version.
    ServerConfig config = TestServer::defaults();
    config.dataDir = m_s->dataDir();
    GuestServer again(config);
    QString error;
    QVERIFY2(again.prepare(&error), qPrintable(error));
    // The header list is compared whole, so the reply must hold exactly these two headers, in this
    // order.
    QCOMPARE(again.handle(HttpRequest{"GET", "proxy/api/public/translations",
                                      QUrlQuery("part=checkinApp&onlyHeaders=true&language=de"), {}, {}})
                 .headers,
             (QList<QPair<QByteArray, QByteArray>>{{"Last-Modified", before.header("Last-Modified")},
                                                   {"hmtranslationversion", before.header("hmtranslationversion")}}));

    // A table whose text differs from the stored one gets a new version.
    again.database().run("UPDATE translations SET content_hash = 'older text' WHERE language = 'de'");
    GuestServer changed(config);
    QVERIFY(changed.prepare(&error));
    const HttpResponse r = changed.handle(HttpRequest{"GET", "proxy/api/public/translations",
                                                      QUrlQuery("part=checkinApp&language=de"), {}, {}});
    // value(1) is the second header, which the comparison above shows to be hmtranslationversion;
    // a version of 7 before must read 8 now.
    QCOMPARE(r.headers.value(1).second.toInt(), before.header("hmtranslationversion").toInt() + 1);
}

void TstServerTranslations::tablesAgreeOnTheirKeys()
{
    const QStringList de = tableKeys("de");
    // The German table must have over 150 keys, and English and French the same list.
    QVERIFY(de.size() > 150);
    QCOMPARE(tableKeys("en"), de);
    QCOMPARE(tableKeys("fr"), de);
    for (const QString &language : {QStringLiteral("de"), QStringLiteral("en"), QStringLiteral("fr")}) {
        QFile f(QStringLiteral(":/translations/%1.json").arg(language));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray text = f.readAll();
        // Two quotes in a row in the raw resource mean an empty string somewhere in the file,
        // whether a text or a key.
        QVERIFY2(!text.contains("\"\""), qPrintable(language + QStringLiteral(": empty text")));
    }
}

QTEST_GUILESS_MAIN(TstServerTranslations)
#include "tst_server_translations.moc"
