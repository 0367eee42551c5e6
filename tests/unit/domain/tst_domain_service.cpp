/*
 * Checks DomainService in two ways: a table of typed addresses and what cleanInput turns them
 * into, and the getDomain/setDomain round trip through the environment's key-value store. The
 * round trip covers the fallback to the production address and the log lines the service writes.
 * Each data row builds a fresh TestEnvironment and locator before calling the service.
 */
#include "config/build_config.h"
#include "di/locator.h"
#include "memory_key_value_store.h"
#include "services/local/domain_service.h"
#include "test_environment.h"

#include <QFile>
#include <QTest>
#include "wait_task.h"

class TestDomainService : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Taken together, the rows set the normalisation rules: blanks are removed anywhere, any
    // scheme becomes https, one trailing full stop is dropped, a trailing slash is added, and a
    // path or port is kept. Fewer than three characters left after removing blanks yields an empty
    // string.
    void cleanInput_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected");
        QTest::newRow("host only gets scheme and slash") << "app.quorvel.example" << "https://app.quorvel.example/";
        QTest::newRow("blanks anywhere removed") << " app. quorvel .example / " << "https://app.quorvel.example/";
        QTest::newRow("plain-text scheme replaced") << "http://app.quorvel.example/" << "https://app.quorvel.example/";
        QTest::newRow("any scheme replaced") << "ftp://host.example" << "https://host.example/";
        QTest::newRow("https kept, slash present") << "https://host.example/" << "https://host.example/";
        QTest::newRow("one trailing full stop dropped") << "host.example." << "https://host.example/";
        // Only one full stop is removed, so "host.example.." becomes "host.example." before the
        // scheme and slash are added.
        QTest::newRow("only one full stop dropped") << "host.example.." << "https://host.example./";
        QTest::newRow("path prefix kept") << "https://host.example/api" << "https://host.example/api/";
        QTest::newRow("port kept") << "localhost:8443" << "https://localhost:8443/";
        QTest::newRow("three letters are enough") << "a.b" << "https://a.b/";
        QTest::newRow("two letters are not") << "ab" << "";
        // After blanks are removed, " a b " is "ab", two characters, so it is rejected like the
        // row above.
        QTest::newRow("two letters with blanks are not") << " a b " << "";
        QTest::newRow("empty") << "" << "";
    }
    void cleanInput()
    {
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        TestEnvironment env;
        env.setupLocator();
        QCOMPARE(getIt<DomainService>().cleanInput(typed), expected);
    }

    void domainIsStoredAndReadBackAtOnce()
    {
        TestEnvironment env;
        env.setupLocator();
        // Logging is started so that the log file read at the end holds the lines written by
        // getDomain and setDomain.
        env.startLogging();
        DomainService &domains = getIt<DomainService>();
        const QString production = QString::fromUtf8(BuildConfig::productionUrl);

        // A fresh store has no current_domain, so the production address comes back.
        QCOMPARE(waitTask(domains.getDomain()), production);

        // Not waited for: the next read already sees it.
        domains.setDomain(QStringLiteral("https://test.quorvel.example/"));
        QCOMPARE(waitTask(domains.getDomain()), QStringLiteral("https://test.quorvel.example/"));
        // The value lands under the current_domain key of the environment's in-memory store.
        QCOMPARE(env.store().getString(QStringLiteral("current_domain")), QStringLiteral("https://test.quorvel.example/"));

        // An empty address keeps the server in force.
        waitTask(domains.setDomain(QString()));
        // This time the empty set is awaited, and the earlier address still comes back.
        QCOMPARE(waitTask(domains.getDomain()), QStringLiteral("https://test.quorvel.example/"));

        // An empty stored text falls back to production.
        env.store().setString(QStringLiteral("current_domain"), QString());
        QCOMPARE(waitTask(domains.getDomain()), production);

        // Each expected log line ends in a newline; the empty setDomain call logs nothing between
        // the colon and that newline.
        QFile file(getIt<LoggingService>().logFilePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        QVERIFY(text.contains(QStringLiteral("[DomainService]: getDomain(): Current Domain: ") + production + QLatin1Char('\n')));
        QVERIFY(text.contains(QStringLiteral("[DomainService]: setDomain(): https://test.quorvel.example/\n")));
        QVERIFY(text.contains(QStringLiteral("[DomainService]: setDomain(): \n")));
    }
};

QTEST_GUILESS_MAIN(TestDomainService)
#include "tst_domain_service.moc"
