/*
 * Drives the kiosk screens of the check-in app end to end through a real QML window: the scanner
 * page and its result cards, the unlock, close and choose-PIN keypads, the PIN wait after repeated
 * failures, and the guard that holds the window full screen while locked. Each test builds a World
 * first, which sets up the service locator and swaps in a fake scanner, a recording printer, a
 * German string table and the light theme. Only then does it build a Screen, so the QML that
 * Screen loads finds those services. Tests then type, click and press keys on the window, read
 * state back from the page's state objects and the KioskModel, and save screenshots, in both
 * themes where a row asks for it. Timers on cards and keypads are stretched or shortened first so
 * the checks do not race them.
 */
#include "di/locator.h"
#include "entities/settings/scanner_settings.h"
#include "fake_scanner_service.h"
#include "memory_key_value_store.h"
#include "modules/kiosk/kiosk_lock_state.h"
#include "modules/kiosk/kiosk_window_lock_state.h"
#include "modules/kiosk/numeric_keypad_state.h"
#include "modules/kiosk/numeric_select_pw_keypad_state.h"
#include "pages/kiosk_page.h"
#include "qml_window.h"
#include "recording_print_service.h"
#include "services/local/navigation_service.h"
#include "services/local/scan_submitter.h"
#include "services/quorvel/localization_service.h"
#include "states/kiosk_model.h"
#include "states/theme_model.h"
#include "test_environment.h"
#include "wait_task.h"

#include <QQmlEngineExtensionPlugin>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <memory>

// Registers the statically linked QML module so the `import QuorvelCheckin` line that Screen
// writes into each window resolves.
Q_IMPORT_QML_PLUGIN(QuorvelCheckinPlugin)

using namespace std::chrono_literals;

namespace {
FakeScannerService &scanner()
{
    // Precondition: a World must exist, since only its constructor puts a FakeScannerService
    // behind ScanSubmitter for this cast to rely on.
    return static_cast<FakeScannerService &>(getIt<ScanSubmitter>());
}

Json germanTable()
{
    // German texts keyed the way the localization service looks them up, with nested objects as
    // groups; the tests compare screen text against several of these, such as the check-in message
    // and the repeat title of the PIN keypad.
    return Json{{"NO_SEAT", "Kein Sitzplatz"},
                {"SCANNER", {{"INPUT_FIELD", "Code scannen"}, {"TICKET_ALREADY_SCANNED", "Schon gescannt"}}},
                {"FORMS", {{"SUBMIT_BUTTON", "Bestätigen"}, {"CANCEL_BUTTON", "Abbrechen"}}},
                {"KIOSK_KEYPAD", {{"CHOOSE_PIN", "PIN wählen"}, {"REPEAT_PIN", "PIN wiederholen"}}},
                {"KIOSK_SCANNER",
                 {{"CHECK_IN_MESSAGE", "Willkommen! Sie sind eingecheckt."},
                  {"CHECK_IN_WITH_LABEL", "Willkommen! Ihr Namensschild wird gedruckt."},
                  {"CHECK_OUT_MESSAGE", "Auf Wiedersehen! Sie sind ausgecheckt."},
                  {"ERROR_BACKGROUND_TEXT", "Bitte wenden Sie sich an das Personal."}}}};
}

ScanResult seated()
{
    // A scan answer for a checked-in guest with a seat, so the success card has seat text to show
    // in seatTotal; the visitor ID is copied into guestInfo so both refer to the same guest.
    ScanResult result;
    result.visitorId = QStringLiteral("v-1");
    GuestInfo guest;
    guest.visitorId = result.visitorId;
    guest.firstName = QStringLiteral("Anna");
    guest.visitorCount = 1;
    Seat seat;
    seat.total = QStringLiteral("Reihe 4, Platz 12");
    seat.infoText = QStringLiteral("Eingang Nord, Parkett links");
    Ticket ticket;
    ticket.chair = seat;
    guest.ticket = ticket;
    result.guestInfo = guest;
    result.guestList = QList<GuestListElement>{};
    result.settings = ScannerSettings();
    return result;
}

ScanResult refused()
{
    // The error holds markup and the words "nicht gefunden", which the cards test checks never
    // reach any item on screen.
    ScanResult result;
    result.error = QStringLiteral("<b>Gast</b> nicht gefunden");
    return result;
}

ScanResult agreements()
{
    // One required agreement with needsAgreements set; the cards test expects this to bring up the
    // signature card with the agreement's display name as its title.
    ScanResult result;
    result.visitorId = QStringLiteral("v-4");
    GuestInfo guest;
    guest.visitorId = result.visitorId;
    guest.visitorCount = 1;
    Agreement photo;
    photo.id = QStringLiteral("ag-photo");
    photo.displayName = QStringLiteral("Foto- und Filmaufnahmen");
    photo.description = QStringLiteral("Ich bin einverstanden, dass Aufnahmen von mir gemacht werden.");
    photo.appearance = QStringLiteral("REQUIRED");
    guest.agreements = QList<Agreement>{photo};
    result.guestInfo = guest;
    result.needsAgreements = true;
    return result;
}

struct World
{
    // The order matters: the locator is built first, then the scanner and printer are replaced, so
    // every later getIt call and the QML page get the fakes; language and theme are set before any
    // window exists.
    World()
    {
        env.setupLocator();
        Locator::instance().replaceWith<ScanSubmitter>(std::make_unique<FakeScannerService>());
        Locator::instance().replaceWith<DocumentPrinter>(std::make_unique<RecordingPrintService>());
        getIt<LocalizationService>().setCurrentTable(QStringLiteral("de"), germanTable());
        getIt<ThemeModel>().setThemeMode(QStringLiteral("light"));
    }
    // Gives access to the key-value store through env.store(), which badInputKeepsTheKioskLocked
    // writes and snapshots.
    TestEnvironment env;
};

// A main window of the station's size holding `content`.
struct Screen : QmlWindow
{
    // The source has %1 and %2 replaced by the size and %3 by the content, so a row such as
    // KioskPage { anchors.fill: parent } becomes a child of the window; with the defaults the
    // window is 1024 by 768.
    explicit Screen(const QString &content, int width = 1024, int height = 768)
        : QmlWindow(QStringLiteral("import QtQuick\nimport QtQuick.Controls\nimport QuorvelCheckin\n"
                                   "ApplicationWindow { width: %1; height: %2; visible: true; color: Theme.palette.background\n%3\n}")
                        .arg(width)
                        .arg(height)
                        .arg(content)
                        .toUtf8(),
                    QStringLiteral("kiosk-test.qml"))
    {
    }
    void shoot(const QString &name) const
    {
        // Cards slide for half a second; let the last frame reach the window.
        QTest::qWait(650);
        // The QVERIFY fails the test if save returns an empty string for the screenshot.
        QVERIFY(!save(name).isEmpty());
    }
    // Sends a press and release to the window, so the key goes to whatever item holds active
    // focus, as a hardware key would.
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) const { QTest::keyClick(view(), key, modifiers); }
};

void setDark(bool dark)
{
    // Called right after World, which sets light, so each row starts from the theme its column
    // asks for before the Screen is built.
    getIt<ThemeModel>().setThemeMode(dark ? QStringLiteral("dark") : QStringLiteral("light"));
}
} // namespace

// Each private slot is one test; a slot with a matching _data slot runs once per row, here mostly
// once per theme.
class TestUiKiosk : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The four cards as a guest sees them, in both themes: codes typed into the focused scanner
    // field as the hand-held scanner types them.
    void cards_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void cards()
    {
        QFETCH(bool, dark);
        World world;
        setDark(dark);
        const QString theme = dark ? QStringLiteral("dark") : QStringLiteral("light");
        Screen screen(QStringLiteral("KioskPage { anchors.fill: parent }"));
        QVERIFY(QTest::qWaitForWindowExposed(screen.view()));
        auto *kiosk = screen.view()->findChild<KioskPageState *>();
        QVERIFY(kiosk);
        // Both return delays are pushed an hour out so each card stays up through its checks and
        // screenshot instead of going back to the waiting card.
        kiosk->setReturnDelays(1h, 1h);
        // The scanner field wraps an inner item named input; focus and text are read from that
        // inner item.
        QQuickItem *field = screen.find("scannerField")->findChild<QQuickItem *>(QStringLiteral("input"));
        // Retried because focus may reach the field only after the page has finished loading.
        QTRY_VERIFY(field->hasActiveFocus());
        QVERIFY(screen.find("waitingCard")->isVisible());
        QCOMPARE(screen.find("waitingText")->property("text").toString(), QStringLiteral("Bitte QR-Code scannen"));
        screen.shoot(QStringLiteral("kiosk-waiting-") + theme);

        // The fake answers the three scans below with these results; the test relies on them being
        // used in this order: seat, error, agreements.
        scanner().answers = {seated(), refused(), agreements()};
        // Types the code and then Return into the focused field, the way the hand-held scanner
        // does.
        screen.type(QStringLiteral("QV-SEAT-1"));
        screen.key(Qt::Key_Return);
        QTRY_COMPARE(kiosk->overlay(), ScannerOverlay::Kind::Success);
        QCOMPARE(screen.find("successMessage")->property("text").toString(), QStringLiteral("Willkommen! Sie sind eingecheckt."));
        QVERIFY(screen.find("seatTotal")->isVisible());
        // Retried because the box grows in an animation; 430 is its height once that ends.
        QTRY_COMPARE(screen.find("successBox")->height(), 430.0);
        // The field stays empty and focused for the next guest.
        QVERIFY(field->hasActiveFocus());
        QCOMPARE(field->property("text").toString(), QString());
        screen.shoot(QStringLiteral("kiosk-success-") + theme);

        screen.type(QStringLiteral("QV-NOPE"));
        screen.key(Qt::Key_Return);
        QTRY_COMPARE(kiosk->overlay(), ScannerOverlay::Kind::Failure);
        // The guest sees this fixed text, not the error string from refused().
        QCOMPARE(screen.find("failureText")->property("text").toString(), QStringLiteral("Ups, bitte ruf einen Mitarbeiter"));
        QVERIFY(screen.find("errorBackgroundText")->isVisible());
        // The pipeline's words are for the log, not for the guest.
        for (QQuickItem *item : screen.view()->contentItem()->findChildren<QQuickItem *>())
            QVERIFY(!item->property("text").toString().contains(QStringLiteral("nicht gefunden")));
        screen.shoot(QStringLiteral("kiosk-failure-") + theme);

        screen.type(QStringLiteral("QV-AGREE-4"));
        screen.key(Qt::Key_Return);
        QTRY_COMPARE(kiosk->overlay(), ScannerOverlay::Kind::Signature);
        QTRY_COMPARE(screen.find("agreementTitle")->property("text").toString(), QStringLiteral("Foto- und Filmaufnahmen"));
        screen.shoot(QStringLiteral("kiosk-agreements-") + theme);
        // One call per scan: the three codes reached the fake and nothing else did.
        QCOMPARE(scanner().calls.size(), 3);
    }

    // The lock button asks for the PIN on the unlock keypad: keys tapped and typed on the
    // hardware keyboard, letters ignored, a wrong PIN flashing red; the right one leaves.
    void unlockKeypad_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void unlockKeypad()
    {
        QFETCH(bool, dark);
        World world;
        setDark(dark);
        const QString theme = dark ? QStringLiteral("dark") : QStringLiteral("light");
        // The check below expects the kiosk to be locked once it is enabled with a PIN and the
        // page is up.
        getIt<KioskModel>().setEnabled(true);
        getIt<KioskModel>().setPin(QStringLiteral("2468"));
        // Records each replaceAllRequested; its first argument is the route, checked at the end.
        QSignalSpy replaces(&getIt<NavigationService>(), &NavigationService::replaceAllRequested);
        Screen screen(QStringLiteral("KioskPage { anchors.fill: parent }"));
        QVERIFY(QTest::qWaitForWindowExposed(screen.view()));
        auto *kiosk = screen.view()->findChild<KioskPageState *>();
        QVERIFY(getIt<KioskModel>().locked());
        NumericKeypadState *keypad = kiosk->unlockKeypad();
        // Keeps a wrong PIN's red feedback and digits on the keypad for an hour, long enough for
        // the checks and the screenshot.
        keypad->setResetDelay(1h);

        screen.click(screen.find("lockButton"));
        QQuickItem *sheet = nullptr;
        // The assignment inside the retried condition keeps the sheet for the focus check that
        // follows.
        QTRY_VERIFY((sheet = screen.findDeep("unlockKeypad")) && sheet->isVisible());
        QTRY_VERIFY(sheet->hasActiveFocus());
        screen.click(screen.findDeep("key_2"));
        screen.click(screen.findDeep("key_4"));
        // Letters are ignored, so after the two taps and "ab" the display holds two masked digits.
        screen.type(QStringLiteral("ab"));
        // Each of the four places shows X for a digit or _ for an empty place, followed by two
        // spaces.
        QCOMPARE(keypad->display(), QStringLiteral("X  X  _  _  "));
        screen.shoot(QStringLiteral("kiosk-unlock-keypad-") + theme);

        // Two more digits complete 2411, which is not 2468, so the keypad rejects it; with the
        // long reset delay the rejection is still showing.
        screen.type(QStringLiteral("11"));
        QCOMPARE(keypad->feedback(), Keypad::Feedback::Rejected);
        screen.shoot(QStringLiteral("kiosk-unlock-keypad-wrong-") + theme);
        // A wrong PIN navigates nowhere.
        QCOMPARE(replaces.size(), 0);
        // key_X clears the entry back to four empty places.
        screen.click(screen.findDeep("key_X"));
        QCOMPARE(keypad->display(), QStringLiteral("_  _  _  _  "));

        // The right PIN unlocks on its fourth digit, without OK, and asks once to replace the page
        // stack with the root route.
        screen.type(QStringLiteral("2468"));
        QVERIFY(!getIt<KioskModel>().locked());
        QCOMPARE(replaces.size(), 1);
        QCOMPARE(replaces.first().first().toString(), QStringLiteral("/"));
    }

    // After five wrong PINs the keypad shows a lock and the time left, and takes no key.
    void pinWaitShown()
    {
        World world;
        getIt<KioskModel>().setEnabled(true);
        getIt<KioskModel>().setPin(QStringLiteral("2468"));
        // After the fifth wrong PIN the keypad is expected to wait this long; 60 seconds shows as
        // 1:00 below.
        getIt<KioskModel>().pinAttempts().setFirstWait(60s);
        Screen screen(QStringLiteral("KioskPage { anchors.fill: parent }"));
        QVERIFY(QTest::qWaitForWindowExposed(screen.view()));
        auto *kiosk = screen.view()->findChild<KioskPageState *>();
        // A 1 ms reset clears each wrong entry almost at once, so every four digits typed below
        // start a fresh attempt.
        kiosk->unlockKeypad()->setResetDelay(1ms);
        screen.click(screen.find("lockButton"));
        QTRY_VERIFY(screen.findDeep("unlockKeypad") && screen.findDeep("unlockKeypad")->isVisible());
        // Gives the sheet time to settle before checking that no wait is showing yet.
        QTest::qWait(300);
        QVERIFY(!screen.findDeep("keypadWait")->isVisible());
        for (int attempt = 0; attempt < 5; ++attempt) {
            screen.type(QStringLiteral("1111"));
            // The short pause lets the 1 ms reset run between attempts.
            QTest::qWait(30);
        }
        QTRY_VERIFY(screen.findDeep("keypadWait")->isVisible());
        QCOMPARE(screen.findDeep("keypadWaitText")->property("text").toString(), QStringLiteral("1:00"));
        // The right PIN during the wait is ignored: the kiosk stays locked and the keypad keeps no
        // digits.
        screen.type(QStringLiteral("2468"));
        QVERIFY(getIt<KioskModel>().locked());
        QCOMPARE(kiosk->unlockKeypad()->input(), QString());
        screen.shoot(QStringLiteral("kiosk-unlock-keypad-resting"));
    }

    // While a PIN keypad is open, neither the card's timer nor its reset moves the keyboard to the
    // scanner field: the digits typed afterwards reach the keypad, none appears in the field, and
    // nothing goes to the server. Closing the keypad gives the field the keyboard back.
    void pinStaysInTheKeypad_data()
    {
        QTest::addColumn<QString>("keypadName");
        QTest::newRow("close request") << QStringLiteral("closeKeypad");
        QTest::newRow("lock button") << QStringLiteral("unlockKeypad");
    }
    void pinStaysInTheKeypad()
    {
        QFETCH(QString, keypadName);
        World world;
        getIt<KioskModel>().setEnabled(true);
        getIt<KioskModel>().setPin(QStringLiteral("2468"));
        // Both parts are loaded: the guard supplies the close keypad, the page the unlock keypad.
        Screen screen(QStringLiteral("KioskPage { anchors.fill: parent }\nKioskWindowGuard { anchors.fill: parent }"));
        QQuickWindow *window = screen.view();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        auto *kiosk = window->findChild<KioskPageState *>();
        QVERIFY(kiosk);
        // Short return delays so the failure card goes back to the waiting card while the keypad
        // is open; that return is the timer under test.
        kiosk->setReturnDelays(400ms, 400ms);
        // Both keypads keep their digits for an hour, so the display check below sees all three.
        kiosk->unlockKeypad()->setResetDelay(1h);
        window->findChild<KioskWindowLockState *>()->keypad()->setResetDelay(1h);
        QQuickItem *field = screen.find("scannerField")->findChild<QQuickItem *>(QStringLiteral("input"));
        QTRY_VERIFY(field->hasActiveFocus());

        // One refused scan puts the failure card up and accounts for the single call counted
        // below.
        scanner().answers = {refused()};
        screen.type(QStringLiteral("QV-NOPE"));
        screen.key(Qt::Key_Return);
        QTRY_COMPARE(kiosk->overlay(), ScannerOverlay::Kind::Failure);

        // close() returns false because the locked guard refuses it and opens the close keypad
        // instead.
        if (keypadName == u"closeKeypad")
            QVERIFY(!window->close());
        else
            screen.click(screen.find("lockButton"));
        QQuickItem *keypad = nullptr;
        QTRY_VERIFY((keypad = screen.findDeep(keypadName.toUtf8().constData())) && keypad->isVisible());
        // Past the card's timer: the waiting card is back, and the keypad still has the keys.
        QTRY_COMPARE(kiosk->overlay(), ScannerOverlay::Kind::Default);
        // Gives any late focus change from the card's return time to happen before the digits are
        // typed.
        QTest::qWait(100);
        screen.type(QStringLiteral("135"));
        QVERIFY(!field->hasActiveFocus());
        QCOMPARE(field->property("text").toString(), QString());
        QCOMPARE(kiosk->inputText(), QString());
        QCOMPARE(scanner().calls.size(), 1);
        const NumericKeypadState *state = keypadName == u"closeKeypad" ? window->findChild<KioskWindowLockState *>()->keypad()
                                                                      : kiosk->unlockKeypad();
        // Three digits typed, three masked places.
        QCOMPARE(state->display(), QStringLiteral("X  X  X  _  "));
        QVERIFY(getIt<KioskModel>().locked());

        // Closed without the PIN: the next guest's code goes to the field again.
        const char *sheetName = keypadName == u"closeKeypad" ? "closeKeypadSheet" : "unlockSheet";
        // Closes the sheet through its QML close method, as dismissing it would, without entering
        // the PIN.
        QMetaObject::invokeMethod(window->findChild<QObject *>(QLatin1String(sheetName)), "close");
        QTRY_VERIFY(!keypad->isVisible());
        QTRY_VERIFY(field->hasActiveFocus());
    }

    // The settings block: "Pin auswählen" opens the choosing keypad; a PIN typed twice switches the
    // kiosk on and asks for "/kiosk". The help button explains the mode.
    void choosingThePin_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void choosingThePin()
    {
        QFETCH(bool, dark);
        World world;
        setDark(dark);
        const QString theme = dark ? QStringLiteral("dark") : QStringLiteral("light");
        QSignalSpy replaces(&getIt<NavigationService>(), &NavigationService::replaceAllRequested);
        // Only the settings block, placed 24 px in from the edges of a 720 by 900 window.
        Screen screen(QStringLiteral("KioskSettingsButton { objectName: \"block\"; x: 24; y: 24; width: parent.width - 48 }"), 720, 900);
        QVERIFY(QTest::qWaitForWindowExposed(screen.view()));
        auto *lock = screen.view()->findChild<KioskLockState *>();
        QVERIFY(lock);
        lock->keypad()->setResetDelay(1ms);
        screen.shoot(QStringLiteral("kiosk-settings-block-") + theme);

        screen.click(screen.find("kioskHelpButton"));
        QQuickItem *help = nullptr;
        QTRY_VERIFY((help = screen.findDeep("helpText")) && help->isVisible());
        QVERIFY(help->property("text").toString().startsWith(QStringLiteral("Hier kannst du die App sperren")));
        screen.shoot(QStringLiteral("kiosk-settings-help-") + theme);
        // A tap above the sheet closes it.
        QTest::mouseClick(screen.view(), Qt::LeftButton, {}, QPoint(screen.view()->width() / 2, 10));
        QTRY_VERIFY(!help->isVisible());

        screen.click(screen.find("kioskPinButton"));
        QQuickItem *keypad = nullptr;
        QTRY_VERIFY((keypad = screen.findDeep("choosePinKeypad")) && keypad->isVisible());
        QTRY_VERIFY(keypad->hasActiveFocus());
        // Four taps enter 1357; OK then takes it as the first entry.
        for (const char *key : {"key_1", "key_3", "key_5", "key_7"})
            screen.click(screen.findDeep(key));
        screen.shoot(QStringLiteral("kiosk-choose-pin-") + theme);
        screen.click(screen.findDeep("key_OK"));
        // Once the first entry is taken, the title switches to the repeat key and its German text.
        QCOMPARE(lock->keypad()->titleKey(), NumericSelectPWKeypadState::repeatKey);
        QCOMPARE(screen.findDeep("keypadTitle")->property("text").toString(), QStringLiteral("PIN wiederholen"));
        // Letters typed on the hardware keyboard go nowhere.
        screen.type(QStringLiteral("abcd"));
        // The same PIN again, split in two so the screenshot shows a half-typed repeat; Return
        // confirms it.
        screen.type(QStringLiteral("13"));
        screen.shoot(QStringLiteral("kiosk-repeat-pin-") + theme);
        screen.type(QStringLiteral("57"));
        screen.key(Qt::Key_Return);

        // The matching repeat enables the kiosk, stores 1357, locks, and asks once for /kiosk.
        QVERIFY(getIt<KioskModel>().enabled());
        QCOMPARE(getIt<KioskModel>().pin(), QStringLiteral("1357"));
        QVERIFY(getIt<KioskModel>().locked());
        QCOMPARE(replaces.size(), 1);
        QCOMPARE(replaces.first().first().toString(), QStringLiteral("/kiosk"));
        QTRY_VERIFY(!keypad->isVisible());
    }

    // While the kiosk is locked the window is full screen, nothing that means "back" or "close"
    // reaches the page, and closing asks for the PIN: refused without it, closing with it.
    void windowGuard()
    {
        World world;
        // backs counts anything that could mean back or close: the shortcuts, Escape and Back on a
        // focused item, and the back and forward mouse buttons.
        Screen screen(QStringLiteral(
            "property int backs: 0\n"
            "Shortcut { sequences: [StandardKey.Back, StandardKey.Close, StandardKey.Quit, \"Esc\"]; onActivated: backs++ }\n"
            "Item { focus: true; anchors.fill: parent; Keys.onPressed: (e) => { if (e.key === Qt.Key_Escape || e.key === Qt.Key_Back) backs++ } }\n"
            "MouseArea { anchors.fill: parent; acceptedButtons: Qt.BackButton | Qt.ForwardButton; onClicked: backs++ }\n"
            "KioskWindowGuard { anchors.fill: parent }"),
            700, 500);
        QQuickWindow *window = screen.view();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // A known place and size, so the geometry can be compared after unlocking.
        window->setGeometry(40, 30, 700, 500);
        const QRect before = window->geometry();
        auto *guard = window->findChild<KioskWindowLockState *>();
        QVERIFY(guard);
        QCOMPARE(guard->window(), window);
        const auto backs = [&] { return window->property("backs").toInt(); };

        // Unlocked the keys still do what the page makes of them.
        screen.key(Qt::Key_Escape);
        // Unlocked, Escape reaches the page, which shows the counter works before it is reset to
        // 0.
        QTRY_VERIFY(backs() > 0);
        window->setProperty("backs", 0);

        getIt<KioskModel>().setEnabled(true);
        getIt<KioskModel>().setPin(QStringLiteral("2468"));
        // Locking with the kiosk enabled and a PIN set puts the window full screen.
        getIt<KioskModel>().setLocked(true);
        QTRY_COMPARE(window->visibility(), QWindow::FullScreen);

        // The window manager minimises the window, or takes full screen away: it comes back.
        window->showMinimized();
        QTRY_COMPARE(window->visibility(), QWindow::FullScreen);
        window->showNormal();
        QTRY_COMPARE(window->visibility(), QWindow::FullScreen);
        window->showMaximized();
        QTRY_COMPARE(window->visibility(), QWindow::FullScreen);

        screen.key(Qt::Key_Escape);
        screen.key(Qt::Key_Left, Qt::AltModifier);
        screen.key(Qt::Key_Back);
        screen.key(Qt::Key_W, Qt::ControlModifier);
        screen.key(Qt::Key_Q, Qt::ControlModifier);
        screen.key(Qt::Key_F4, Qt::AltModifier);
        const QPoint middle(window->width() / 2, window->height() / 2);
        QTest::mouseClick(window, Qt::BackButton, {}, middle);
        QTest::mouseClick(window, Qt::ForwardButton, {}, middle);
        // Lets queued events run before checking that none of the keys or buttons above reached
        // the counter.
        QTest::qWait(100);
        QCOMPARE(backs(), 0);

        // Closing is refused and asks for the PIN; a wrong PIN or letters change nothing.
        QVERIFY(!window->close());
        QVERIFY(window->isVisible());
        QQuickItem *keypad = nullptr;
        QTRY_VERIFY((keypad = screen.findDeep("closeKeypad")) && keypad->isVisible());
        screen.shoot(QStringLiteral("kiosk-close-keypad"));
        // Set after the keypad has opened; a 1 ms reset clears the wrong 1357 at once.
        guard->keypad()->setResetDelay(1ms);
        // The letters are ignored and 1357 is not the PIN, so nothing changes.
        screen.type(QStringLiteral("abcd1357"));
        QTest::qWait(50);
        QVERIFY(getIt<KioskModel>().locked());
        QVERIFY(window->isVisible());
        QCOMPARE(window->visibility(), QWindow::FullScreen);

        // A closed sheet is no permission: the next request asks again.
        QMetaObject::invokeMethod(window->findChild<QObject *>(QStringLiteral("closeKeypadSheet")), "close");
        QTRY_VERIFY(!keypad->isVisible());
        QVERIFY(!window->close());
        QTRY_VERIFY(keypad->isVisible());

        // The right PIN unlocks and lets the pending close go through; the window then hides with
        // the place and size it had before locking.
        screen.type(QStringLiteral("2468"));
        QVERIFY(!getIt<KioskModel>().locked());
        QTRY_VERIFY(!window->isVisible());
        QCOMPARE(window->geometry(), before);
        QCOMPARE(backs(), 0);
    }

    // Everything a bad day brings at once: a damaged stored setting, a window manager that takes
    // full screen away, and a guest who presses every key with every modifier. The kiosk stays
    // locked and full screen, the next guest's scan works, the settings are as they were, and
    // only the PIN lets staff out.
    void badInputKeepsTheKioskLocked()
    {
        World world;
        // The first key ScannerSettings stores under gets a value that is no known choice: a
        // control character followed by text.
        const QString damagedKey = ScannerSettings::storedKeys().first();
        world.env.store().setString(damagedKey, QStringLiteral("\x01{not a choice"));
        // Snapshot of the whole store as sorted key=value lines, a missing value read as empty, so
        // two snapshots compare equal regardless of the store's key order.
        const auto stored = [&] {
            QStringList pairs;
            for (const QString &key : world.env.store().keys())
                pairs << key + QLatin1Char('=') + world.env.store().getString(key).value_or(QString());
            pairs.sort();
            return pairs;
        };
        getIt<KioskModel>().setEnabled(true);
        getIt<KioskModel>().setPin(QStringLiteral("2468"));
        // Locked before the window exists, so the guard meets a kiosk that is already locked.
        getIt<KioskModel>().setLocked(true);
        // Taken once the kiosk is set up; the store must still match it at both checks below.
        const QStringList before = stored();

        Screen screen(QStringLiteral("KioskPage { anchors.fill: parent }\nKioskWindowGuard { anchors.fill: parent }"));
        QQuickWindow *window = screen.view();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        auto *kiosk = window->findChild<KioskPageState *>();
        QVERIFY(kiosk);
        // Short return delays so any card the key storm raises is back to waiting before the scan
        // below.
        kiosk->setReturnDelays(50ms, 50ms);
        QTRY_COMPARE(window->visibility(), QWindow::FullScreen);
        window->showNormal();
        QTRY_COMPARE(window->visibility(), QWindow::FullScreen);

        // Every key the keyboard has, alone and with each modifier a desktop uses for its own ends.
        QList<int> keys;
        // Printable ASCII, from space to tilde.
        for (int key = 0x20; key <= 0x7e; ++key)
            keys << key;
        // Every value of Qt's key enum from Escape to F35: editing, navigation, modifier and
        // function keys.
        for (int key = Qt::Key_Escape; key <= Qt::Key_F35; ++key)
            keys << key;
        keys << Qt::Key_Super_L << Qt::Key_Super_R << Qt::Key_Menu << Qt::Key_Back << Qt::Key_Forward << Qt::Key_Close
             << Qt::Key_HomePage << Qt::Key_PowerOff << Qt::Key_Sleep << Qt::Key_Exit << Qt::Key_Cancel;
        const QList<Qt::KeyboardModifiers> modifiers{Qt::NoModifier, Qt::ShiftModifier, Qt::ControlModifier, Qt::AltModifier,
                                                     Qt::MetaModifier, Qt::ControlModifier | Qt::AltModifier};
        // Six passes over all the keys, one per modifier set.
        for (Qt::KeyboardModifiers modifier : modifiers) {
            for (int key : keys) {
                QString text;
                // Only a printable key without Ctrl, Alt or Meta carries text, lower case unless
                // Shift is held: 0x41 sends "a" alone and "A" with Shift, while 0x31 sends "1"
                // either way. Other keys send no text.
                if (key < 0x7f && !(modifier & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
                    text = modifier & Qt::ShiftModifier ? QString(QChar(key)) : QString(QChar(key)).toLower();
                // Sent straight to the window, so each key takes the path a real key press would.
                QTest::sendKeyEvent(QTest::Click, window, Qt::Key(key), text, modifier);
            }
        }
        QTest::qWait(200);
        QVERIFY(getIt<KioskModel>().locked());
        QVERIFY(window->isVisible());
        QCOMPARE(window->visibility(), QWindow::FullScreen);
        // The close keypad may be open now (Alt+F4, Ctrl+Q); no PIN was typed, so it stays locked.
        if (QObject *sheet = window->findChild<QObject *>(QStringLiteral("closeKeypadSheet")))
            QMetaObject::invokeMethod(sheet, "close");
        if (QObject *sheet = window->findChild<QObject *>(QStringLiteral("unlockSheet")))
            QMetaObject::invokeMethod(sheet, "close");

        // The next guest's scan works as on any other day.
        QQuickItem *field = screen.find("scannerField")->findChild<QQuickItem *>(QStringLiteral("input"));
        QTRY_COMPARE(kiosk->overlay(), ScannerOverlay::Kind::Default);
        QTRY_VERIFY(field->hasActiveFocus());
        // Counted here because the storm may have submitted scans of its own; only the one call
        // that follows is checked.
        const qsizetype calls = scanner().calls.size();
        scanner().answers = {seated()};
        screen.type(QStringLiteral("QV-SEAT-1"));
        screen.key(Qt::Key_Return);
        QTRY_COMPARE(kiosk->overlay(), ScannerOverlay::Kind::Success);
        QCOMPARE(scanner().calls.size(), calls + 1);
        QCOMPARE(scanner().calls.last().text, QStringLiteral("QV-SEAT-1"));
        // The damaged value and everything else in the store are unchanged after the storm and the
        // scan.
        QCOMPARE(stored(), before);

        // Staff leave with the PIN alone.
        QVERIFY(!window->close());
        QQuickItem *keypad = nullptr;
        QTRY_VERIFY((keypad = screen.findDeep("closeKeypad")) && keypad->isVisible());
        screen.type(QStringLiteral("2468"));
        QVERIFY(!getIt<KioskModel>().locked());
        QCOMPARE(stored(), before);
    }

    // Leaving the kiosk gives the window back as it was: windowed at its place and size, or
    // maximised.
    void windowRestored_data()
    {
        QTest::addColumn<bool>("maximized");
        QTest::newRow("windowed") << false;
        QTest::newRow("maximised") << true;
    }
    void windowRestored()
    {
        QFETCH(bool, maximized);
        World world;
        Screen screen(QStringLiteral("KioskWindowGuard { anchors.fill: parent }"), 640, 480);
        QQuickWindow *window = screen.view();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // A fixed place and size, then maximised for one row; before is read only once that state
        // has settled.
        window->setGeometry(60, 50, 640, 480);
        if (maximized)
            window->showMaximized();
        QTRY_COMPARE(window->visibility(), maximized ? QWindow::Maximized : QWindow::Windowed);
        const QRect before = window->geometry();

        KioskModel &kiosk = getIt<KioskModel>();
        kiosk.setEnabled(true);
        kiosk.setPin(QStringLiteral("2468"));
        kiosk.setLocked(true);
        // Locking takes the window to full screen from either starting state.
        QTRY_COMPARE(window->visibility(), QWindow::FullScreen);
        kiosk.setLocked(false);
        // Unlocking returns the window to the state and geometry it had before locking.
        QTRY_COMPARE(window->visibility(), maximized ? QWindow::Maximized : QWindow::Windowed);
        QCOMPARE(window->geometry(), before);
        // Unlocked, closing is the window's own business again.
        QVERIFY(window->close());
    }
};

// Creates the application and runs each test slot with its rows; the moc include below supplies
// the meta-object code for the Q_OBJECT class declared in this .cpp file.
QTEST_MAIN(TestUiKiosk)
#include "tst_ui_kiosk.moc"
