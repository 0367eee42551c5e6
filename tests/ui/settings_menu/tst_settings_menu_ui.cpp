/*
 * UI tests for the settings page, the menu page and the account selector, each loaded in a
 * 720×1100 window on a CheckinStation with the German texts from the server's data folder. Pages
 * are built only after the station, the fake server routes and the texts are in place. Each test
 * then waits for one named item inside the page before checking it or saving a screenshot. Changes
 * reach the pages through their state objects, the theme model and a fake NFC facility, and taps
 * are seen as NavigationService push signals.
 */
#include "checkin_station.h"
#include "fake_nfc_facility.h"
#include "pages/settings_page.h"
#include "qml_window.h"
#include "services/local/navigation_service.h"
#include "services/quorvel/localization_service.h"
#include "states/theme_model.h"

#include <QFile>
#include <QQmlEngineExtensionPlugin>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>

Q_IMPORT_QML_PLUGIN(QuorvelCheckinPlugin)

namespace {
// Reads the translation file shipped with the server into the localization service, so pages show
// the texts of a real table.
void useServerTexts()
{
    QFile file(QStringLiteral(QUORVEL_SOURCE_DIR "/server/data/translations/de.json"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    getIt<LocalizationService>().setCurrentTable(QStringLiteral("de"), parseJson(QString::fromUtf8(file.readAll())));
}

struct PageWindow : QmlWindow
{
    // The page text is placed inside the window's braces after the background colour, e.g.
    // "MenuPage { anchors.fill: parent }".
    explicit PageWindow(const QByteArray &page)
        : QmlWindow("import QtQuick\nimport QtQuick.Controls\nimport QuorvelCheckin\n"
                    "ApplicationWindow { width: 720; height: 1100; visible: true; color: Theme.palette.background; "
                    + page + " }")
    {
    }
};
} // namespace

class TestSettingsMenuUi : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Each row gives the page to load, the screenshot's base name and the objectName of an item
    // whose visibility marks the page as ready.
    void pagesInBothThemes_data()
    {
        QTest::addColumn<QByteArray>("page");
        QTest::addColumn<QString>("shot");
        QTest::addColumn<QByteArray>("readyItem");
        QTest::newRow("settings") << QByteArray("SettingsPage { anchors.fill: parent }") << "settings" << QByteArray("checkinModeSelect");
        QTest::newRow("menu") << QByteArray("MenuPage { anchors.fill: parent }") << "menu" << QByteArray("notificationSelect");
        QTest::newRow("accounts") << QByteArray("AccountSelectorPage { argument: \"a1\"; anchors.fill: parent }") << "account-selector"
                                  << QByteArray("accountList");
    }
    void pagesInBothThemes()
    {
        QFETCH(QByteArray, page);
        QFETCH(QString, shot);
        QFETCH(QByteArray, readyItem);
        CheckinStation station;
        // Two accounts are served and a1 is the current one; the account selector row passes a1 as
        // its argument.
        station.server.on("GET", QStringLiteral("auth/accounts"),
                          FakeResponse::json(200, R"([{"id":"a1","agency":{"displayName":"Nordlicht Events","internalName":"nordlicht"},"userRole":"ADMIN"},
                                                     {"id":"a2","agency":{"displayName":"Messe Süd","internalName":"messe-sued"},"userRole":"ADMIN"}])"));
        station.server.on("GET", QStringLiteral("proxy/userDetails"),
                          FakeResponse::json(200, R"({"currentAccount":{"id":"a1","agency":{"displayName":"Nordlicht Events"}}})"));
        useServerTexts();
        // A new window is built for each theme after the theme is set, giving shots such as
        // settings-light and settings-dark.
        for (const QString &theme : {QStringLiteral("light"), QStringLiteral("dark")}) {
            getIt<ThemeModel>().setThemeMode(theme);
            PageWindow screen(page);
            QVERIFY(screen.window);
            QVERIFY(QTest::qWaitForWindowExposed(screen.window.get()));
            // The visual tree: the settings page's drop-downs are made by Repeaters.
            QTRY_VERIFY(screen.findDeep(readyItem.constData()) && screen.findDeep(readyItem.constData())->isVisible());
            // A fixed 400 ms pause follows once the ready item shows, before the shot is saved.
            QTest::qWait(400);
            screen.save(shot + QStringLiteral("-") + theme);
        }
    }

    // Choosing silent printing through the real drop-down shows the printer button at once.
    void silentPrinterAppears()
    {
        CheckinStation station;
        useServerTexts();
        getIt<ThemeModel>().setThemeMode(QStringLiteral("light"));
        PageWindow screen("SettingsPage { anchors.fill: parent }");
        QVERIFY(QTest::qWaitForWindowExposed(screen.window.get()));
        QTRY_VERIFY(screen.findDeep("checkinModeSelect") && screen.findDeep("checkinModeSelect")->isVisible());
        QVERIFY(!screen.find("silentPrinterButton")->isVisible());
        // The choice is made through the page state's choose with the setting's key and value. The
        // printer button must then show, and the print mode drop-down's inner select must move to
        // index 1.
        auto *state = screen.window->findChild<SettingsPageState *>();
        state->choose(QStringLiteral("scanner_print_compatibility_mode"), QStringLiteral("PrintMode.silent"));
        QTRY_VERIFY(screen.find("silentPrinterButton")->isVisible());
        QQuickItem *select = findItemDeep(screen.findDeep("printModeSelect"), QStringLiteral("select"));
        QCOMPARE(select->property("currentIndex").toInt(), 1);
        QTest::qWait(300);
        screen.save(QStringLiteral("settings-silent"));
    }

    // The card writer's row is hidden on a station without a card reader, appears when one
    // comes, and opens the writer.
    void nfcWriterRow()
    {
        CheckinStation station;
        useServerTexts();
        getIt<ThemeModel>().setThemeMode(QStringLiteral("light"));
        // The locator's NfcFacility is the fake here, so its availability can be switched; it is
        // set to false before the page is built.
        auto &nfc = static_cast<FakeNfcFacility &>(getIt<NfcFacility>());
        nfc.available = false;
        PageWindow screen("MenuPage { anchors.fill: parent }");
        QVERIFY(QTest::qWaitForWindowExposed(screen.window.get()));
        QQuickItem *row = screen.find("nfcWriterRow");
        QVERIFY(row);
        QTRY_VERIFY(screen.find("notificationSelect")->isVisible());
        QVERIFY(!row->isVisible());

        nfc.available = true;
        // Setting the field alone does not notify the page; the signal makes it read the
        // availability again.
        Q_EMIT nfc.availabilityChanged();
        QTRY_VERIFY(row->isVisible());
        QCOMPARE(findItemDeep(row, QStringLiteral("menuRowTitle"))->property("text").toString(), QStringLiteral("Kundenkarten beschreiben"));
        QTest::qWait(300);
        screen.save(QStringLiteral("menu-nfc-writer"));
        QSignalSpy pushes(&getIt<NavigationService>(), &NavigationService::pushRequested);
        screen.click(row);
        // Compared without waiting, so the push is expected to be raised within the click.
        QCOMPARE(pushes.size(), 1);
        QCOMPARE(pushes.first().at(0).toString(), QStringLiteral("/nfc-writer"));
    }
};

QTEST_MAIN(TestSettingsMenuUi)
#include "tst_settings_menu_ui.moc"
