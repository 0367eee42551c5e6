/*
 * Checks how the station's main window remembers and restores its geometry, on three levels. Table
 * rows feed the static functions of WindowGeometryKeeper: parse and fit turn stored text into a
 * rectangle placed on two fixed screens, format must round-trip through parse, and firstPlacement
 * sizes the very first window on small or scaled screens. Full starts then build the root window
 * from inline QML through StationStart. Several starts share one TestEnvironment, so a later start
 * reads what an earlier close stored under geometryKey and maximizedKey. bringToFront is checked
 * against each window state, and damaged stored values must only be logged.
 */
#include "di/locator.h"
#include "memory_key_value_store.h"
#include "modules/window/window_geometry_keeper.h"
#include "platform/single_instance.h"
#include "quorvel_scanner.h"
#include "states/kiosk_model.h"
#include "test_environment.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlEngineExtensionPlugin>
#include <QQuickWindow>
#include <QScreen>
#include <QTest>
#include <memory>

// Makes the inline QML's import of QuorvelCheckin resolve against the statically linked module.
Q_IMPORT_QML_PLUGIN(QuorvelCheckinPlugin)

namespace {
// The root window as Main.qml has it: its default size, the keeper and the kiosk's guard.
const QByteArray mainWindow = "import QtQuick\nimport QtQuick.Controls\nimport QuorvelCheckin\n"
                              "ApplicationWindow { id: window; width: 1024; height: 768; visible: true\n"
                              "WindowGeometryKeeper { window: window }\n"
                              "KioskWindowGuard { anchors.fill: parent }\n}";

// One start of the station's window, noting where it first appeared.
struct StationStart
{
    // Builds the window in two phases: beginCreate returns it before creation completes, so the
    // visibleChanged handler is connected before the first show. completeCreate then finishes it,
    // after which the keeper inside can be found.
    StationStart()
    {
        QuorvelScanner::prepareEngine(engine);
        QQmlComponent component(&engine);
        component.setData(mainWindow, QUrl(QStringLiteral("qrc:/QuorvelCheckin/window-geometry-test.qml")));
        window.reset(qobject_cast<QQuickWindow *>(component.beginCreate(engine.rootContext())));
        // A failed load logs the QML errors and leaves window null, which every caller checks with
        // QVERIFY.
        if (!window) {
            qWarning() << component.errors();
            return;
        }
        QObject::connect(window.get(), &QWindow::visibleChanged, window.get(), [this](bool visible) {
            // Only the first show is recorded; once firstShown is valid, later hide and show
            // cycles leave it alone.
            if (visible && !firstShown.isValid()) {
                firstShown = window->geometry();
                firstStates = window->windowStates();
            }
        });
        component.completeCreate();
        keeper = window->findChild<WindowGeometryKeeper *>();
    }

    // The engine is declared first, so on destruction the window goes before it.
    QQmlEngine engine;
    std::unique_ptr<QQuickWindow> window;
    WindowGeometryKeeper *keeper = nullptr;
    // Stays invalid until the window first becomes visible.
    QRect firstShown;
    Qt::WindowStates firstStates;
};

// Gives an empty string when the key was never written.
QString stored(const QString &key)
{
    return getIt<KeyValueStore>().getString(key).value_or(QString());
}

// Lets the window system's queued geometry and state events arrive.
void settle()
{
    // A fixed 100 ms pause with the event loop running, used where no single property can be
    // polled.
    QTest::qWait(100);
}
} // namespace

class TestWindowGeometry : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // A stored value read back and placed on two screens side by side: the primary 1920×1040
    // available at the origin, a second 1280×1024 to its right. An invalid expected rectangle
    // means "ignored".
    void storedGeometry_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QRect>("expected");
        QTest::newRow("on the primary screen") << QStringLiteral("100,100,800,600") << QRect(100, 100, 800, 600);
        QTest::newRow("on the second screen") << QStringLiteral("2000,50,800,600") << QRect(2000, 50, 800, 600);
        // A rectangle lying on the union of both screens is kept as it is, even though neither
        // screen holds it alone.
        QTest::newRow("across both screens") << QStringLiteral("1000,50,2000,900") << QRect(1000, 50, 2000, 900);
        QTest::newRow("blanks around the numbers") << QStringLiteral(" 100, 100 ,800,600 ") << QRect(100, 100, 800, 600);
        // The span 3500 to 4299 overlaps neither screen, which end at x 3200, so the window is
        // centred on the primary: ((1920 − 800) / 2, (1040 − 600) / 2) = (560, 220).
        QTest::newRow("off every screen: centred on the primary") << QStringLiteral("3500,200,800,600") << QRect(560, 220, 800, 600);
        QTest::newRow("far above every screen") << QStringLiteral("100,-5000,800,600") << QRect(560, 220, 800, 600);
        // The right edge 3800 passes the desktop's 3200, so the window slides left by 600 to x
        // 2400 and stays on the second screen.
        QTest::newRow("partly off to the right") << QStringLiteral("3000,100,800,600") << QRect(2400, 100, 800, 600);
        // Only pulled down to y 0; x is left as it was.
        QTest::newRow("partly off the top") << QStringLiteral("100,-50,800,600") << QRect(100, 0, 800, 600);
        // The second screen is 1024 high, so the bottom edge 1200 is pulled up: 1024 − 300 = 724.
        QTest::newRow("partly below the shorter screen") << QStringLiteral("2000,900,800,300") << QRect(2000, 724, 800, 300);
        // 1950 is wider than the primary's 1920, so the width shrinks to 1920 and x moves from
        // −500 to 0.
        QTest::newRow("wider than its screen, partly off: shrunk onto it")
            << QStringLiteral("-500,100,1950,900") << QRect(0, 100, 1920, 900);
        // 5000 exceeds the 3200 of both screens together, and 1100 in the next row exceeds the
        // taller screen's 1040, so both are rejected rather than shrunk.
        QTest::newRow("wider than all screens") << QStringLiteral("0,0,5000,800") << QRect();
        QTest::newRow("taller than all screens") << QStringLiteral("0,0,800,1100") << QRect();
        QTest::newRow("zero size") << QStringLiteral("100,100,0,0") << QRect();
        QTest::newRow("negative width") << QStringLiteral("100,100,-800,600") << QRect();
        // Text must be exactly four integers separated by commas; blanks around them are allowed,
        // but empty text, words, three or five numbers and fractions are not.
        QTest::newRow("empty text") << QString() << QRect();
        QTest::newRow("words") << QStringLiteral("large") << QRect();
        QTest::newRow("three numbers") << QStringLiteral("1,2,3") << QRect();
        QTest::newRow("five numbers") << QStringLiteral("1,2,3,4,5") << QRect();
        QTest::newRow("a fraction") << QStringLiteral("1.5,2,300,400") << QRect();
        // 2147483000 + 800 = 2147483800 exceeds the largest int, 2147483647, so the right edge
        // cannot be represented and the row expects rejection.
        QTest::newRow("a coordinate no desktop has") << QStringLiteral("2147483000,0,800,600") << QRect();
    }
    void storedGeometry()
    {
        QFETCH(QString, text);
        QFETCH(QRect, expected);
        const QList<QRect> screens = {QRect(0, 0, 1920, 1040), QRect(1920, 0, 1280, 1024)};
        const std::optional<QRect> parsed = WindowGeometryKeeper::parse(text);
        // fit runs only on text that parsed; either step yielding nothing compares as an invalid
        // QRect, matching the "ignored" rows.
        const std::optional<QRect> placed = parsed ? WindowGeometryKeeper::fit(*parsed, screens) : std::nullopt;
        QCOMPARE(placed.value_or(QRect()), expected);
        // Every placed rectangle must survive format then parse unchanged, so what is stored reads
        // back the same.
        if (placed)
            QCOMPARE(WindowGeometryKeeper::parse(WindowGeometryKeeper::format(*placed)), placed);
    }

    // The first start (nothing stored) on the available area of a 1920×1080 screen at 100 %, 150 %
    // and 200 % (1040, 693 and 520 logical pixels high under a 40 px panel).
    void firstStart_data()
    {
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QRect>("expected");
        // 1024×768 fits in 1920×1040, so no placement is chosen and the window system decides.
        QTest::newRow("100 %: left to the window system") << QRect(0, 0, 1920, 1040) << QRect();
        // 768 exceeds 693, so the height shrinks to the available 693 while the width 1024 still
        // fits and is centred: (1280 − 1024) / 2 = 128.
        QTest::newRow("150 %: as high as the screen") << QRect(0, 0, 1280, 693) << QRect(128, 0, 1024, 693);
        // Both 1024 and 768 exceed 960×520, so the window takes the whole available area.
        QTest::newRow("200 %: narrower and lower") << QRect(0, 0, 960, 520) << QRect(0, 0, 960, 520);
        // The available area's top offset of 27 carries over into the placement.
        QTest::newRow("a panel on top") << QRect(0, 27, 960, 513) << QRect(0, 27, 960, 513);
        // An empty available area gives no placement at all.
        QTest::newRow("no screen area") << QRect() << QRect();
    }
    void firstStart()
    {
        QFETCH(QRect, available);
        QFETCH(QRect, expected);
        QCOMPARE(WindowGeometryKeeper::firstPlacement(QSize(1024, 768), available).value_or(QRect()), expected);
    }

    // Closed windowed, the next start opens at the same place and size; full screen (the kiosk)
    // is never stored, and a maximised window opens maximised over the same windowed geometry.
    void nextStartOpensAsLeft()
    {
        TestEnvironment env;
        env.setupLocator();
        // The windowed rectangle sits 70 and 60 px inside the primary screen's available area, so
        // fitting has no reason to move it.
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        const QRect windowed(available.x() + 70, available.y() + 60, 640, 480);
        {
            // Each block is one run of the station; env and its store outlive all three, so each
            // start reads what the previous one stored.
            StationStart start;
            QVERIFY(start.window && start.keeper);
            QVERIFY(QTest::qWaitForWindowExposed(start.window.get()));
            start.window->setGeometry(windowed);
            // Polled because the keeper learns the new geometry only once the window system
            // reports it.
            QTRY_COMPARE(start.keeper->windowedGeometry(), windowed);

            // The kiosk takes the whole screen; quitting then stores the window from before.
            KioskModel &kiosk = getIt<KioskModel>();
            // Enabling, setting a PIN and locking is the sequence the test uses to put the kiosk
            // into full screen.
            kiosk.setEnabled(true);
            kiosk.setPin(QStringLiteral("2468"));
            kiosk.setLocked(true);
            QTRY_COMPARE(start.window->visibility(), QWindow::FullScreen);
            settle();
            // Confirms the full-screen geometry really differs, so the stored value below proves
            // the windowed one was kept.
            QVERIFY(start.window->geometry() != windowed);
            // save is called directly while in full screen; the stored text is x,y,width,height of
            // the earlier windowed rectangle.
            start.keeper->save();
            QCOMPARE(stored(WindowGeometryKeeper::geometryKey), QStringLiteral("%1,%2,640,480").arg(windowed.x()).arg(windowed.y()));
            kiosk.setLocked(false);
            QTRY_COMPARE(start.window->visibility(), QWindow::Windowed);

            // Full screen without the kiosk, then closed.
            start.window->showFullScreen();
            QTRY_COMPARE(start.window->visibility(), QWindow::FullScreen);
            settle();
            // close returns true when the window accepted closing; closing stores both keys as
            // well, as the later starts show.
            QVERIFY(start.window->close());
            QCOMPARE(stored(WindowGeometryKeeper::geometryKey), QStringLiteral("%1,%2,640,480").arg(windowed.x()).arg(windowed.y()));
            // Full screen is not maximised, so the flag is stored as false.
            QCOMPARE(stored(WindowGeometryKeeper::maximizedKey), QStringLiteral("false"));
        }
        {
            StationStart start;
            QVERIFY(start.window);
            // The first show already has the stored geometry, not the 1024×768 default, so it is
            // applied before the window appears.
            QCOMPARE(start.firstShown, windowed);
            QCOMPARE(start.window->geometry(), windowed);
            start.window->showMaximized();
            QTRY_COMPARE(start.window->visibility(), QWindow::Maximized);
            settle();
            QVERIFY(start.window->close());
            // A maximised close stores the flag but keeps the windowed rectangle, not the
            // maximised one.
            QCOMPARE(stored(WindowGeometryKeeper::maximizedKey), QStringLiteral("true"));
            QCOMPARE(stored(WindowGeometryKeeper::geometryKey), QStringLiteral("%1,%2,640,480").arg(windowed.x()).arg(windowed.y()));
        }
        {
            StationStart start;
            QVERIFY(start.window);
            // The third start is maximised from its very first show.
            QVERIFY(start.firstStates.testFlag(Qt::WindowMaximized));
            QTRY_COMPARE(start.window->visibility(), QWindow::Maximized);
            settle();
            // The remembered windowed geometry is still the stored one, so the next close writes
            // it again unchanged.
            QCOMPARE(start.keeper->windowedGeometry(), windowed);
            QVERIFY(start.window->close());
            QCOMPARE(stored(WindowGeometryKeeper::maximizedKey), QStringLiteral("true"));
            QCOMPARE(stored(WindowGeometryKeeper::geometryKey), QStringLiteral("%1,%2,640,480").arg(windowed.x()).arg(windowed.y()));
        }
    }

    // A second start asks for the window: it comes back from the task bar as it was before (the
    // kiosk's full screen stays full screen), and takes the focus.
    void bringToFrontKeepsTheWindowState_data()
    {
        QTest::addColumn<Qt::WindowStates>("before");
        QTest::addColumn<bool>("hidden");
        QTest::addColumn<QWindow::Visibility>("after");
        QTest::newRow("windowed") << Qt::WindowStates() << false << QWindow::Windowed;
        // A plain minimised window comes back windowed; one minimised from maximised or full
        // screen keeps that underlying state, since the flags combine.
        QTest::newRow("minimised") << Qt::WindowStates(Qt::WindowMinimized) << false << QWindow::Windowed;
        QTest::newRow("minimised from maximised") << (Qt::WindowMinimized | Qt::WindowMaximized) << false << QWindow::Maximized;
        QTest::newRow("minimised from full screen") << (Qt::WindowMinimized | Qt::WindowFullScreen) << false << QWindow::FullScreen;
        QTest::newRow("full screen") << Qt::WindowStates(Qt::WindowFullScreen) << false << QWindow::FullScreen;
        // A hidden window is shown again, windowed.
        QTest::newRow("hidden") << Qt::WindowStates() << true << QWindow::Windowed;
    }
    void bringToFrontKeepsTheWindowState()
    {
        QFETCH(Qt::WindowStates, before);
        QFETCH(bool, hidden);
        QFETCH(QWindow::Visibility, after);
        // A second window is shown and activated so the window under test starts out without
        // focus.
        QWindow other;
        other.show();
        QWindow window;
        // A plain QWindow without QML: bringToFront takes any window.
        window.setGeometry(40, 30, 400, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.setWindowStates(before);
        // Minimising arrives asynchronously, so the test waits for it before going on.
        if (before.testFlag(Qt::WindowMinimized))
            QTRY_COMPARE(window.visibility(), QWindow::Minimized);
        if (hidden)
            window.hide();
        other.requestActivate();
        QTRY_VERIFY(other.isActive());

        // The offscreen platform warns that raise() is unsupported; declaring the message expected
        // keeps it out of the output, and QTest fails the test if it never arrives.
        if (QGuiApplication::platformName() == u"offscreen")
            QTest::ignoreMessage(QtWarningMsg, "This plugin does not support raise()");
        bringToFront(window);
        QTRY_COMPARE(window.visibility(), after);
        // Focus has to follow, not just the visibility.
        QTRY_VERIFY(window.isActive());
    }

    // A damaged stored value is no reason not to start: the window opens at its default size and
    // the log says why.
    void brokenStoredValueIsIgnored()
    {
        TestEnvironment env;
        env.setupLocator();
        env.startLogging();
        // Neither value parses: the geometry is not four numbers and the flag is neither true nor
        // false.
        env.store().setString(WindowGeometryKeeper::geometryKey, QStringLiteral("wide,tall"));
        env.store().setString(WindowGeometryKeeper::maximizedKey, QStringLiteral("perhaps"));
        StationStart start;
        QVERIFY(start.window);
        // 1024×768 is the size written in the inline QML, so the broken value changed nothing.
        QCOMPARE(start.firstShown.size(), QSize(1024, 768));
        QVERIFY(!start.firstStates.testFlag(Qt::WindowMaximized));
        // Polls the log until the line appears or the timeout runs out.
        QTRY_VERIFY(logText().contains(QStringLiteral("the stored window geometry 'wide,tall' is broken, ignored")));
        QVERIFY(logText().contains(QStringLiteral("'window/maximized' is neither true nor false, ignored")));
    }
};

QTEST_MAIN(TestWindowGeometry)
#include "tst_window_geometry.moc"
