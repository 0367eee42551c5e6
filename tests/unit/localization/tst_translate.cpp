/*
 * Checks LocalizationService::translate on a table set with setCurrentTable. A dotted key is
 * looked up level by level, and a member whose own name holds the dots is preferred. Whenever the
 * lookup does not end at a string, the key itself comes back.
 */
#include "di/locator.h"
#include "services/quorvel/localization_service.h"
#include "test_environment.h"

#include <QTest>

class TestTranslate : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void translate_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        QTest::newRow("nested") << "SCANNER.DEFAULT_TITLE" << "Bitte scannen";
        QTest::newRow("three levels") << "SCANNER.ERROR.404" << "Gast nicht gefunden";
        // Both nested LOGIN → LOGIN_SUCCESS and a flat "LOGIN.LOGIN_SUCCESS" exist; the flat
        // member wins.
        QTest::newRow("flat member with dots wins") << "LOGIN.LOGIN_SUCCESS" << "flach";
        // Below ACCOUNT, the rest of the key, "ERROR.NOT_LOADING", is found as one member name.
        QTest::newRow("dotted member inside a level") << "ACCOUNT.ERROR.NOT_LOADING" << "teil-flach";
        QTest::newRow("missing leaf") << "SCANNER.MISSING" << "SCANNER.MISSING";
        QTest::newRow("subtree is no text") << "SCANNER.ERROR" << "SCANNER.ERROR";
        QTest::newRow("number is no text") << "COUNT" << "COUNT";
        QTest::newRow("free text passes") << "Server sagt: nein." << "Server sagt: nein.";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("trailing dot") << "SCANNER." << "SCANNER.";
    }
    void translate()
    {
        QFETCH(QString, key);
        QFETCH(QString, expected);
        TestEnvironment env;
        env.setupLocator();
        LocalizationService &l10n = getIt<LocalizationService>();
        l10n.setCurrentTable(QStringLiteral("de"), parseJson(QStringLiteral(R"({
            "SCANNER": {"DEFAULT_TITLE": "Bitte scannen", "ERROR": {"404": "Gast nicht gefunden"}},
            "LOGIN": {"LOGIN_SUCCESS": "verschachtelt"},
            "LOGIN.LOGIN_SUCCESS": "flach",
            "ACCOUNT": {"ERROR.NOT_LOADING": "teil-flach"},
            "COUNT": 3
        })")));
        QCOMPARE(l10n.translate(key), expected);
    }

    // Before any table is set, keys come back unchanged.
    void noTableGivesKeys()
    {
        TestEnvironment env;
        env.setupLocator();
        QCOMPARE(getIt<LocalizationService>().translate(QStringLiteral("FORMS.LOADING")), QStringLiteral("FORMS.LOADING"));
    }
};

QTEST_GUILESS_MAIN(TestTranslate)
#include "tst_translate.moc"
