/*
 * Drives the silent-print settings page in a QML window against a fake print system and checks the
 * printer selector's label, the printer picker, the orientation choice and the stored settings.
 * The test seeds the stored print settings before the locator is set up. It then loads a host
 * window around the page and finds the page's state and the selector's state. Clicks open the fake
 * system's picker, whose counter and preset answer decide what the page receives. Screenshots in
 * the light and dark theme are saved to the build's tests directory.
 */
#include "di/locator.h"
#include "fake_print_system.h"
#include "memory_key_value_store.h"
#include "pages/silent_print_settings_page.h"
#include "services/settings/print_settings_service.h"
#include "states/silent_print_model.h"
#include "states/theme_model.h"
#include "test_environment.h"
#include "wait_task.h"

#include <QDir>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSignalSpy>
#include "qml_window.h"

#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(QuorvelCheckinPlugin)

namespace {
// QML source that fills a fixed 480×560 window with the page, named "page" so it can be looked up.
const QByteArray host = "import QtQuick\nimport QtQuick.Controls\nimport QuorvelCheckin\n"
                        "ApplicationWindow { width: 480; height: 560; visible: true\n"
                        "  SilentPrintSettingsPage { objectName: \"page\"; anchors.fill: parent } }\n";

// Relies on the test environment having registered a FakePrintSystem as the locator's PrintSystem,
// so the fake's counters and answers can be reached.
FakePrintSystem &printSystem()
{
    return static_cast<FakePrintSystem &>(getIt<PrintSystem>());
}

void click(QQuickWindow *window, QQuickItem *item)
{
    // QTest::mouseClick takes window positions, so the item's centre is mapped to the scene. For
    // example, a 100×40 item at scene (20,300) is clicked at (70,320).
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(window, Qt::LeftButton, {}, centre.toPoint());
}
} // namespace

class TestSilentPrintSettingsPage : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QQuickStyle::setStyle(QStringLiteral("Material")); }

    void chooseAndTurn()
    {
        TestEnvironment env;
        // Written before setupLocator so the services read this JSON when they start. The page is
        // then expected to show no printer and portrait, which is index 0.
        env.store().setString(QStringLiteral("print_settings"), QStringLiteral("{\"printer\":\"null\",\"printLandscape\":false}"));
        env.setupLocator();
        QQmlApplicationEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/"));
        engine.loadData(host);
        QVERIFY(!engine.rootObjects().isEmpty());
        auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().first());
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        auto *state = window->findChild<SilentPrintSettingsPageState *>();
        QVERIFY(state);
        QObject *selector = window->findChild<QObject *>(QStringLiteral("printerSelector"));
        QVERIFY(selector);
        QObject *selectorState = nullptr;
        // Matched by class-name string because the selector state's type is not included here; if
        // several children match, the last one is kept.
        for (QObject *child : selector->findChildren<QObject *>())
            if (QByteArray(child->metaObject()->className()) == "SilentPrinterSelectorState")
                selectorState = child;
        QVERIFY(selectorState);

        // No printer: the call to choose one (the key itself while no table is loaded).
        QCOMPARE(selectorState->property("label").toString(), QStringLiteral("SETTINGS.SELECT_SILENT_PRINTER_BUTTON"));

        // A cancelled picker changes nothing.
        auto *button = window->findChild<QQuickItem *>(QStringLiteral("selectorButton"));
        QVERIFY(button);
        click(window, button);
        // pickerShown counts each time the picker opens. With no pickAnswer set, the pick acts as
        // a cancel and the model keeps no printer.
        QCOMPARE(printSystem().pickerShown, 1);
        QVERIFY(!getIt<SilentPrintModel>().settings().printer);

        // A printer the system names only by its address shows that address.
        Printer chosen;
        chosen.url = QStringLiteral("Etiketten_Halle_2");
        // A name equal to the url models a printer known only by its address, so the label must
        // fall back to that text.
        chosen.name = chosen.url;
        printSystem().pickAnswer = chosen;
        // The switch button opens the picker a second time, which now answers with the chosen
        // printer.
        click(window, window->findChild<QQuickItem *>(QStringLiteral("switchButton")));
        QCOMPARE(printSystem().pickerShown, 2);
        QCOMPARE(selectorState->property("label").toString(), QStringLiteral("Etiketten_Halle_2"));

        // "Querformat": landscape stored, the printer kept.
        auto *select = findItemDeep(window->findChild<QQuickItem *>(QStringLiteral("orientationSelect")), QStringLiteral("select"));
        QVERIFY(select);
        QCOMPARE(select->property("currentIndex").toInt(), 0);
        select->forceActiveFocus();
        // Down on the focused select moves it from index 0 to 1, and the state then reports "true"
        // for landscape.
        QTest::keyClick(window, Qt::Key_Down);
        QCOMPARE(select->property("currentIndex").toInt(), 1);
        QCOMPARE(state->orientationValue(), QStringLiteral("true"));
        // Reads the settings back through the service to prove that landscape was stored and the
        // chosen printer was kept.
        const PrintSettings stored = waitTask(getIt<PrintSettingsService>().getPrintSettings());
        QVERIFY(stored.printLandscape);
        QCOMPARE(stored.printer, std::optional<Printer>(chosen));

        const QString shot = QDir(QStringLiteral(QUORVEL_BUILD_TESTS_DIR)).filePath(QStringLiteral("silent_print_settings_page.png"));
        QVERIFY(window->grabWindow().save(shot));
        qInfo("screenshot: %s", qPrintable(shot));

        // The page follows the palette: the same screen in the dark theme.
        getIt<ThemeModel>().setThemeMode(QStringLiteral("dark"));
        // Gives the palette change 50 ms to repaint before the window is grabbed.
        QTest::qWait(50);
        const QString darkShot = QDir(QStringLiteral(QUORVEL_BUILD_TESTS_DIR)).filePath(QStringLiteral("silent_print_settings_page_dark.png"));
        QVERIFY(window->grabWindow().save(darkShot));
        qInfo("screenshot: %s", qPrintable(darkShot));
    }
};

QTEST_MAIN(TestSilentPrintSettingsPage)
#include "tst_silent_print_settings_page.moc"
