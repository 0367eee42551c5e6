#include "checkin_station.h"
#include "fake_scanner_service.h"
#include "modules/layout/keyboard_focus_state.h"
#include "pages/check_in_page.h"
#include "pages/guest_details_page.h"
#include "qml_window.h"
#include "recording_print_service.h"
#include "scanner_keyboard.h"
#include "services/local/navigation_service.h"
#include "services/local/scan_submitter.h"
#include "services/quorvel/localization_service.h"
#include "states/theme_model.h"
#include "theme/app_theme.h"

#include <QFile>
#include <QQmlEngineExtensionPlugin>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>
#include <memory>

Q_IMPORT_QML_PLUGIN(QuorvelCheckinPlugin)

namespace {
void useServerTexts()
{
    QFile file(QStringLiteral(QUORVEL_SOURCE_DIR "/server/data/translations/de.json"));
    if (file.open(QIODevice::ReadOnly))
        getIt<LocalizationService>().setCurrentTable(QStringLiteral("de"), parseJson(QString::fromUtf8(file.readAll())));
}

// The name on the person's card an item stands on, empty elsewhere.
QString cardName(const QQuickItem *item)
{
    const QQuickItem *name = item && item->parentItem() ? findItemDeep(item->parentItem(), QStringLiteral("personName")) : nullptr;
    return name ? name->property("text").toString() : QString();
}

// Every control a pointer can use on what is shown: buttons of all kinds, drop-downs, text fields.
// A control inside another (the icon in a selector button) acts for that one.
void collectControls(QQuickItem *item, QList<QQuickItem *> &found)
{
    if (!item->isVisible() || !item->isEnabled())
        return;
    if (item->inherits("QQuickAbstractButton") || item->inherits("QQuickComboBox") || item->inherits("QQuickTextInput")) {
        found << item;
        return;
    }
    const QList<QQuickItem *> children = item->childItems();
    for (QQuickItem *child : children)
        collectControls(child, found);
}

// A page in a window of its own with the station's focus ring, driven by keys.
struct KeyWindow : QmlWindow
{
    explicit KeyWindow(const QByteArray &page, int height = 1000)
        : QmlWindow("import QtQuick\nimport QtQuick.Controls\nimport QuorvelCheckin\n"
                    "ApplicationWindow { width: 720; height: " + QByteArray::number(height) + "; visible: true; color: Theme.palette.background\n"
                    "  FocusRing {}\n  " + page + "\n}",
                    QStringLiteral("keyboard-test.qml"))
    {
    }
    KeyboardFocusState *keyboard() const { return window->findChild<KeyboardFocusState *>(); }
    QQuickItem *focused() const { return window->activeFocusItem(); }
    // The focused control as "objectName" or "objectName/name on its card".
    QString stop() const
    {
        const QQuickItem *item = focused();
        if (!item)
            return QStringLiteral("(nothing)");
        const QString name = cardName(item);
        return name.isEmpty() ? item->objectName() : item->objectName() + QLatin1Char('/') + name;
    }
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) const { QTest::keyClick(window.get(), key, modifiers); }
    bool tabTo(const QString &wanted) const
    {
        for (int presses = 0; presses < 30 && stop() != wanted; ++presses)
            press(Qt::Key_Tab);
        return stop() == wanted;
    }
    // One round of Tab from the focused control: every stop until the first comes again.
    QList<QQuickItem *> tabRound() const
    {
        QList<QQuickItem *> stops;
        press(Qt::Key_Tab);
        while (focused() && !stops.contains(focused()) && stops.size() < 200) {
            stops << focused();
            press(Qt::Key_Tab);
        }
        return stops;
    }
    // The ring stands around the focused control, clear of it.
    bool ringAroundFocus() const
    {
        QQuickItem *ring = findDeep("focusRing");
        QQuickItem *item = focused();
        if (!ring || !item || !ring->isVisible() || keyboard()->ringTarget() != item)
            return false;
        const QRectF control = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        const QRectF drawn = ring->mapRectToScene(QRectF(0, 0, ring->width(), ring->height()));
        return drawn.contains(control) && drawn != control;
    }
};

// A party of three on the details page: Lena (in), Tom (never present), and an escort who left.
QByteArray party()
{
    Json guest = decodeJsonBody(partyJson(true, {false, false}));
    guest["lastName"] = "Vogt";
    guest["escortPersons"][0]["firstName"] = "Tom";
    guest["escortPersons"][0]["lastName"] = "Vogt";
    guest["escortPersons"][1]["firstName"] = "Ida";
    guest["escortPersons"][1]["lastName"] = "Rau";
    guest["escortPersons"][1]["presentDates"] = Json::array({Json::object({{"checkin", 1797400000000LL}, {"checkout", 1797403600000LL}})});
    return QByteArray::fromStdString(guest.dump());
}

struct Details
{
    explicit Details(int height = 1000, const QString &theme = QStringLiteral("light"))
    {
        station.answer(lookupTarget, 200, party());
        useServerTexts();
        getIt<ThemeModel>().setThemeMode(theme);
        screen = std::make_unique<KeyWindow>("GuestDetailsPage { anchors.fill: parent; argument: \"v-1\" }", height);
    }
    bool ready() const
    {
        if (!screen->window || !QTest::qWaitForWindowExposed(screen->window.get()))
            return false;
        return QTest::qWaitFor([this] { return state()->status() == GuestDetailsPageState::Status::Loaded; });
    }
    GuestDetailsPageState *state() const { return screen->window->findChild<GuestDetailsPageState *>(); }
    CheckinStation station;
    std::unique_ptr<KeyWindow> screen;
};

FakeScannerService &scanner()
{
    return static_cast<FakeScannerService &>(getIt<ScanSubmitter>());
}

} // namespace

class TestKeyboardUi : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Tab walks the page in reading order, from the header over each card to the bottom row,
    // and round again; Shift+Tab walks the same stops backwards.
    void tabOrderIsReadingOrder()
    {
        Details details;
        QVERIFY(details.ready());
        KeyWindow &screen = *details.screen;
        const QStringList order{
            "backButton", "moreButton",
            "personCheck/Lena Vogt", "personInfo/Lena Vogt",
            "personCheck/Tom Vogt", "personInfo/Tom Vogt",
            "personCheck/Ida Rau", "personInfo/Ida Rau",
            "checkOutButton", "printAllButton", "checkInButton",
        };
        QVERIFY(screen.tabTo(order.first()));
        QStringList forward{screen.stop()};
        for (qsizetype i = 0; i < order.size(); ++i) {
            screen.press(Qt::Key_Tab);
            forward << screen.stop();
        }
        QCOMPARE(forward, order + QStringList{order.first()});

        QStringList backward{screen.stop()};
        for (qsizetype i = 0; i < order.size(); ++i) {
            screen.press(Qt::Key_Tab, Qt::ShiftModifier);
            backward << screen.stop();
        }
        QStringList reversed(order.crbegin(), order.crend());
        QCOMPARE(backward, QStringList{order.first()} + reversed);
    }

    // Tab reaches every control of the screen that a pointer can use, and each shows the ring.
    void tabReachesEveryControl_data()
    {
        QTest::addColumn<QByteArray>("page");
        QTest::addColumn<QByteArray>("readyItem");
        QTest::newRow("guest details") << QByteArray("GuestDetailsPage { anchors.fill: parent; argument: \"v-1\" }") << QByteArray("personInfo");
        QTest::newRow("menu") << QByteArray("MenuPage { anchors.fill: parent }") << QByteArray("notificationSelect");
        QTest::newRow("settings") << QByteArray("SettingsPage { anchors.fill: parent }") << QByteArray("checkinModeSelect");
        QTest::newRow("check-in") << QByteArray("CheckInPage { anchors.fill: parent }") << QByteArray("settingsButton");
        QTest::newRow("login") << QByteArray("LoginPage { anchors.fill: parent }") << QByteArray("loginButton");
    }
    void tabReachesEveryControl()
    {
        QFETCH(QByteArray, page);
        QFETCH(QByteArray, readyItem);
        CheckinStation station;
        station.answer(lookupTarget, 200, party());
        station.server.on("GET", QStringLiteral("auth/accounts"),
                          FakeResponse::json(200, R"([{"id":"a1","agency":{"displayName":"Nordlicht Events"},"userRole":"ADMIN"}])"));
        station.server.on("GET", QStringLiteral("proxy/userDetails"),
                          FakeResponse::json(200, R"({"currentAccount":{"id":"a1","agency":{"displayName":"Nordlicht Events"}}})"));
        useServerTexts();
        getIt<ThemeModel>().setThemeMode(QStringLiteral("light"));
        KeyWindow screen(page, 1400);
        QVERIFY(QTest::qWaitForWindowExposed(screen.window.get()));
        QTRY_VERIFY(screen.findDeep(readyItem.constData()) && screen.findDeep(readyItem.constData())->isVisible());
        QTest::qWait(600);

        QList<QQuickItem *> controls;
        collectControls(screen.window->contentItem(), controls);
        QVERIFY(controls.size() >= 2);
        const QList<QQuickItem *> stops = screen.tabRound();
        for (QQuickItem *control : std::as_const(controls))
            QVERIFY2(stops.contains(control), qPrintable(QStringLiteral("Tab never reaches ") + control->objectName() + QLatin1Char(' ')
                                                         + QString::fromLatin1(control->metaObject()->className())));
        for (qsizetype i = 0; i < stops.size(); ++i) {
            if (KeyboardFocusState::takesRing(screen.focused()))
                QVERIFY2(screen.ringAroundFocus(), qPrintable(screen.stop()));
            screen.press(Qt::Key_Tab);
        }
    }

    // One ring, around whatever the keyboard reached, in both palettes; a tap puts it away.
    void focusRing_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::newRow("light") << QStringLiteral("light");
        QTest::newRow("dark") << QStringLiteral("dark");
    }
    void focusRing()
    {
        QFETCH(QString, theme);
        Details details(1000, theme);
        QVERIFY(details.ready());
        KeyWindow &screen = *details.screen;
        QVERIFY(screen.tabTo(QStringLiteral("personInfo/Lena Vogt")));
        QVERIFY(screen.ringAroundFocus());
        QQuickItem *ring = screen.findDeep("focusRing");
        QCOMPARE(ring->property("border").value<QObject *>()->property("color").value<QColor>(), AppTheme().palette().textPrimary);
        QVERIFY(!screen.save(QStringLiteral("keyboard-ring-card-") + theme).isEmpty());
        QVERIFY(screen.tabTo(QStringLiteral("checkInButton")));
        QVERIFY(screen.ringAroundFocus());
        QVERIFY(!screen.save(QStringLiteral("keyboard-ring-button-") + theme).isEmpty());

        // A tap is no keyboard: the ring goes, and comes back with the next key.
        screen.click(screen.find("checkOutButton"));
        QTRY_VERIFY(!ring->isVisible());
        screen.press(Qt::Key_Tab);
        QVERIFY(screen.ringAroundFocus());
    }

    // Enter and Space tick a check box, the arrows go to the neighbouring stops, Enter opens the
    // person's sheet, Escape closes it and the focus is back on the button that opened it.
    void keysOnTheDetailsPage()
    {
        Details details(560);
        QVERIFY(details.ready());
        KeyWindow &screen = *details.screen;
        QVERIFY(screen.tabTo(QStringLiteral("personCheck/Tom Vogt")));
        // Each change makes the rows anew; the focus stays on the same person's box.
        screen.press(Qt::Key_Return);
        QTRY_VERIFY(details.state()->canCheckInSelection());
        QTRY_COMPARE(screen.stop(), QStringLiteral("personCheck/Tom Vogt"));
        screen.press(Qt::Key_Space);
        QTRY_VERIFY(!details.state()->canCheckInSelection());
        QTRY_COMPARE(screen.stop(), QStringLiteral("personCheck/Tom Vogt"));
        screen.press(Qt::Key_Enter, Qt::KeypadModifier);
        QTRY_VERIFY(details.state()->canCheckInSelection());
        QTRY_COMPARE(screen.stop(), QStringLiteral("personCheck/Tom Vogt"));
        QVERIFY(screen.ringAroundFocus());

        screen.press(Qt::Key_Down);
        QCOMPARE(screen.stop(), QStringLiteral("personInfo/Tom Vogt"));
        screen.press(Qt::Key_Right);
        QCOMPARE(screen.stop(), QStringLiteral("personCheck/Ida Rau"));
        screen.press(Qt::Key_Up);
        screen.press(Qt::Key_Left);
        QCOMPARE(screen.stop(), QStringLiteral("personCheck/Tom Vogt"));

        // The last card lies below the fold of this short window: reached by keys, it scrolls in,
        // above the bottom row.
        QVERIFY(screen.tabTo(QStringLiteral("personInfo/Ida Rau")));
        QQuickItem *info = screen.focused();
        const QRectF place = info->mapRectToScene(QRectF(0, 0, info->width(), info->height()));
        const qreal rowTop = screen.find("bottomRow")->mapToScene(QPointF(0, 0)).y();
        QVERIFY2(place.top() >= 0 && place.bottom() <= rowTop, qPrintable(QStringLiteral("at %1..%2, row at %3").arg(place.top()).arg(place.bottom()).arg(rowTop)));
        QVERIFY(screen.ringAroundFocus());

        screen.press(Qt::Key_Return);
        QObject *sheet = screen.find<QObject>("personSheet");
        QTRY_VERIFY(sheet->property("opened").toBool());
        QVERIFY(sheet->property("activeFocus").toBool());
        QCOMPARE(findItemDeep(screen.find("personDetails"), QStringLiteral("sheetName"))->property("text").toString(), QStringLiteral("Ida Rau"));
        // Tab stays inside the sheet.
        for (int i = 0; i < 3; ++i) {
            screen.press(Qt::Key_Tab);
            QVERIFY(sheet->property("activeFocus").toBool());
        }
        QVERIFY(!screen.save(QStringLiteral("keyboard-person-sheet")).isEmpty());
        screen.press(Qt::Key_Escape);
        QTRY_VERIFY(!sheet->property("visible").toBool());
        QTRY_COMPARE(screen.focused(), info);
        QVERIFY(screen.ringAroundFocus());
        QCOMPARE(details.state()->status(), GuestDetailsPageState::Status::Loaded);
    }

    // On the door the scanner's keys stay the scanner's: its Enter never presses the button the
    // keyboard rests on. After a result the focus is back in the scanner field; after a failure
    // Tab reaches the reset button and Enter brings the field back.
    void scanningScreen()
    {
        TestEnvironment env;
        env.setupLocator();
        Locator::instance().replaceWith<ScanSubmitter>(std::make_unique<FakeScannerService>());
        Locator::instance().replaceWith<DocumentPrinter>(std::make_unique<RecordingPrintService>());
        useServerTexts();
        getIt<ThemeModel>().setThemeMode(QStringLiteral("light"));
        QSignalSpy pushes(&getIt<NavigationService>(), &NavigationService::pushRequested);
        KeyWindow screen("CheckInPage { anchors.fill: parent }", 900);
        QVERIFY(QTest::qWaitForWindowExposed(screen.window.get()));
        auto *door = screen.window->findChild<CheckInPageState *>();
        QQuickItem *field = screen.find("scannerField")->findChild<QQuickItem *>(QStringLiteral("input"));
        QTRY_VERIFY(field->hasActiveFocus());
        Keyboard keys{screen.window.get()};

        QVERIFY(screen.tabTo(QStringLiteral("settingsButton")));
        QVERIFY(screen.ringAroundFocus());
        scanner().answers = {welcomeScan()};
        keys.scan(QStringLiteral("QV-SINGLE-0001"));
        QCOMPARE(scanner().calls.size(), 1);
        QTRY_COMPARE(door->overlay(), ScannerOverlay::Kind::Success);
        QTRY_VERIFY(field->hasActiveFocus());
        QCOMPARE(pushes.size(), 0);

        scanner().answers = {refusedScan()};
        keys.scan(QStringLiteral("QV-NOPE"));
        QTRY_COMPARE(door->overlay(), ScannerOverlay::Kind::Failure);
        QVERIFY(!field->hasActiveFocus());
        QTest::qWait(600);
        screen.press(Qt::Key_Tab);
        QCOMPARE(screen.stop(), QStringLiteral("resetButton"));
        QVERIFY(screen.ringAroundFocus());
        QVERIFY(!screen.save(QStringLiteral("keyboard-door-reset")).isEmpty());
        screen.press(Qt::Key_Return);
        QTRY_COMPARE(door->overlay(), ScannerOverlay::Kind::Default);
        QTRY_VERIFY(field->hasActiveFocus());

        // A person's Enter on the same button does press it (once the waiting card has risen).
        QTest::qWait(600);
        QVERIFY(screen.tabTo(QStringLiteral("settingsButton")));
        screen.press(Qt::Key_Return);
        QTRY_COMPARE(pushes.size(), 1);
    }
};

QTEST_MAIN(TestKeyboardUi)
#include "tst_keyboard_ui.moc"
