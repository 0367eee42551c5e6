#include "di/locator.h"
#include "fake_screen_saver.h"
#include "modules/kiosk/kiosk_lock_state.h"
#include "modules/kiosk/kiosk_window_lock_state.h"
#include "modules/kiosk/numeric_keypad_state.h"
#include "modules/kiosk/numeric_select_pw_keypad_state.h"
#include "pages/check_in_page.h"
#include "pages/kiosk_page.h"
#include "qml_window.h"
#include "reference_server.h"
#include "platform/dbus_wake_lock.h"
#include "quorvel_scanner.h"
#include "services/local/domain_service.h"
#include "services/local/navigation_service.h"
#include "services/quorvel/auth_service.h"
#include "services/quorvel/check_in_service.h"
#include "services/settings/scanner_settings_service.h"
#include "states/kiosk_model.h"
#include "states/theme_model.h"
#include "test_environment.h"
#include "wait_task.h"

#include <QDBusConnection>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <memory>

using namespace std::chrono_literals;

namespace {
GuestInfo lookUp(const QString &code)
{
    return waitTask(getIt<CheckInService>().getGuestInfoFromQrData(code));
}

// One stroke across the pad, as a finger would draw it.
void sign(QQuickWindow *window, QQuickItem *pad)
{
    QVERIFY(pad);
    const QPointF from = pad->mapToScene(QPointF(pad->width() * 0.2, pad->height() * 0.5));
    QTest::mousePress(window, Qt::LeftButton, {}, from.toPoint());
    for (int step = 1; step <= 10; ++step) {
        const QPointF at = pad->mapToScene(QPointF(pad->width() * (0.2 + 0.06 * step), pad->height() * (0.5 + (step % 2 ? 0.1 : -0.1))));
        QTest::mouseMove(window, at.toPoint(), 10);
    }
    QTest::mouseRelease(window, Qt::LeftButton, {}, pad->mapToScene(QPointF(pad->width() * 0.8, pad->height() * 0.5)).toPoint());
}
} // namespace

// The kiosk at work on the whole station against the reference server: switched on with a PIN
// chosen twice, guests scanning their own codes, the cards and their return, a scan that would
// need the details page kept on the kiosk, and the way out through the lock and the PIN.
class TestE2eKiosk : public QObject
{
    Q_OBJECT
private:
    ReferenceServer _server;
    // The desktop's screen saver on the session bus, asked by the station's real wake lock.
    std::unique_ptr<FakeScreenSaverService> _screenSaver;
    std::unique_ptr<TestEnvironment> _env;
    std::unique_ptr<StationWindow> _station;
    QQuickWindow *_window = nullptr;
    QPointer<KioskPageState> _kiosk;

    QQuickItem *item(const char *name) const { return _station->findDeep(name); }
    void click(const char *name) const
    {
        QQuickItem *target = item(name);
        QVERIFY2(target, name);
        _station->click(target);
    }
    void scan(const QString &code)
    {
        QQuickItem *field = item("scannerField")->findChild<QQuickItem *>(QStringLiteral("input"));
        QTRY_VERIFY(field->hasActiveFocus());
        _station->type(code);
        QTest::keyClick(_window, Qt::Key_Return);
    }
    void waitForCard(ScannerOverlay::Kind kind)
    {
        QTRY_VERIFY_WITH_TIMEOUT(_kiosk->overlay() == kind, 20000);
        QTest::qWait(600);
    }
    void shoot(const QString &name) { QVERIFY(!_station->save(name).isEmpty()); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(_server.start(), qPrintable(_server.error()));
        _env = std::make_unique<TestEnvironment>(TestEnvironment::Http::Network);
        _env->setupLocator();
        if (QDBusConnection::sessionBus().isConnected()) {
            _screenSaver = std::make_unique<FakeScreenSaverService>();
            if (_screenSaver->registered())
                Locator::instance().replaceWith<WakeLock>(std::make_unique<DbusWakeLock>());
        }
        _env->startLogging();
        waitTask(getIt<DomainService>().setDomain(_server.baseUrl()));
        const HttpResponse answer = waitTask(getIt<AuthService>().authenticateWithPw(
            QStringLiteral("demo@quorvel.example"), QStringLiteral("quorvel-demo"), QString()));
        QCOMPARE(answer.statusCode, 200);
        ScannerSettings settings;
        settings.checkinMode = CheckinMode::checkIn;
        settings.escortCheckinMode = EscortCheckinMode::explicitGuest;
        waitTask(getIt<ScannerSettingsService>().setScannerSettings(settings));

        _station = std::make_unique<StationWindow>();
        _window = _station->window;
        QVERIFY(_window);
        _window->resize(1024, 900);
        QTRY_VERIFY_WITH_TIMEOUT(_window->findChild<CheckInPageState *>(), 20000);
        QVERIFY(QTest::qWaitForWindowExposed(_window));
        _window->requestActivate();
    }

    // The PIN typed twice on the choosing keypad (the settings block's) opens the kiosk, full
    // screen.
    void switchOn()
    {
        KioskLockState lock;
        for (const QString &entry : {QStringLiteral("1357"), QStringLiteral("1357")}) {
            for (const QChar digit : entry)
                waitTask(lock.keypad()->onKey(QString(digit)));
            lock.keypad()->press(QStringLiteral("OK"));
        }
        QTRY_VERIFY_WITH_TIMEOUT((_kiosk = _window->findChild<KioskPageState *>()), 20000);
        QVERIFY(getIt<KioskModel>().locked());
        QTRY_COMPARE(_window->visibility(), QWindow::FullScreen);
        _kiosk->setReturnDelays(1500ms, 1500ms);
        QTest::qWait(600);
        shoot(QStringLiteral("e2e_kiosk_waiting"));
    }

    // A guest scans: the success card with the seat, the guest checked in on the server, then
    // the waiting card again by itself.
    void guestChecksInAndTheCardReturns()
    {
        QVERIFY(!lookUp(QStringLiteral("QV-VIP-0003")).mainGuestCheckedIn.value_or(false));
        scan(QStringLiteral("QV-VIP-0003"));
        waitForCard(ScannerOverlay::Kind::Success);
        QCOMPARE(_kiosk->view().messageKind, KioskCardView::Message::CheckIn);
        QVERIFY(_kiosk->view().seatShown);
        QVERIFY(!_kiosk->view().seatTotal.isEmpty());
        shoot(QStringLiteral("e2e_kiosk_success"));
        QVERIFY(lookUp(QStringLiteral("QV-VIP-0003")).mainGuestCheckedIn.value_or(false));
        QTRY_VERIFY_WITH_TIMEOUT(_kiosk->overlay() == ScannerOverlay::Kind::Default, 10000);
    }

    // A party scanned without naming a person would open its details: the kiosk stays, nobody is
    // checked in, the guest is sent to the staff. Escape and going back lead nowhere either.
    void partyStaysOnTheKiosk()
    {
        const GuestInfo before = lookUp(QStringLiteral("QV-PARTY-0002"));
        scan(QStringLiteral("QV-PARTY-0002"));
        waitForCard(ScannerOverlay::Kind::Failure);
        shoot(QStringLiteral("e2e_kiosk_failure"));
        QTest::keyClick(_window, Qt::Key_Escape);
        QTest::keyClick(_window, Qt::Key_Left, Qt::AltModifier);
        QTest::qWait(300);
        QCOMPARE(_window->findChild<KioskPageState *>(), _kiosk.data());
        QVERIFY(!_window->findChild<QObject *>(QStringLiteral("guestDetailsPage")));
        const GuestInfo after = lookUp(QStringLiteral("QV-PARTY-0002"));
        QCOMPARE(after.mainGuestCheckedIn, before.mainGuestCheckedIn);
        QTRY_VERIFY_WITH_TIMEOUT(_kiosk->overlay() == ScannerOverlay::Kind::Default, 10000);
    }

    // A guest with agreements signs the required one and declines the optional one; the answers
    // go out with this guest's code and the guest is checked in.
    void agreementsSignedAtTheKiosk()
    {
        scan(QStringLiteral("QV-AGREE-0004"));
        waitForCard(ScannerOverlay::Kind::Signature);
        QCOMPARE(_kiosk->pendingAgreementCode(), QStringLiteral("QV-AGREE-0004"));
        sign(_window, item("signaturePad"));
        shoot(QStringLiteral("e2e_kiosk_agreements"));
        click("submitButton");
        QTest::qWait(200);
        click("declineButton");
        waitForCard(ScannerOverlay::Kind::Success);
        QVERIFY(lookUp(QStringLiteral("QV-AGREE-0004")).mainGuestCheckedIn.value_or(false));
        QTRY_VERIFY_WITH_TIMEOUT(_kiosk->overlay() == ScannerOverlay::Kind::Default, 10000);
    }

    // The way out: the lock, a wrong PIN that changes nothing, the right one; the check-in page
    // and the window as it was.
    void unlockWithThePin()
    {
        QVERIFY(!_window->close());
        QPointer<QQuickItem> closeKeypad;
        QTRY_VERIFY((closeKeypad = item("closeKeypad")) && closeKeypad->isVisible());
        QMetaObject::invokeMethod(_window->findChild<QObject *>(QStringLiteral("closeKeypadSheet")), "close");
        QTRY_VERIFY(!closeKeypad || !closeKeypad->isVisible());

        click("lockButton");
        QTRY_VERIFY(item("unlockKeypad") && item("unlockKeypad")->isVisible());
        QTest::qWait(300);
        for (const char *key : {"key_2", "key_4", "key_6", "key_8"})
            click(key);
        QVERIFY(getIt<KioskModel>().locked());
        shoot(QStringLiteral("e2e_kiosk_unlock"));
        QTest::qWait(400);
        for (const char *key : {"key_1", "key_3", "key_5", "key_7"})
            click(key);
        QVERIFY(!getIt<KioskModel>().locked());
        QTRY_VERIFY_WITH_TIMEOUT(_window->findChild<CheckInPageState *>(), 20000);
        QTRY_VERIFY(!_window->findChild<KioskPageState *>());
        QTRY_COMPARE(_window->visibility(), QWindow::Windowed);
        QCOMPARE(_window->size(), QSize(1024, 900));
        QVERIFY(_window->isVisible());
    }

    // A day at the kiosk through the real routes, with the desktop's screen saver on the bus:
    // the settings page, the PIN chosen twice on the hardware keys, the kiosk, a guest's scan, a
    // request to close the window, the card's timer running out meanwhile, and a PIN typed on the
    // hardware keys. The digits stay in the keypad (never the scanner field, never the server),
    // the window stays full screen, and the screen stays on throughout: also back on "/" and
    // through a rebuild for a new appearance.
    void aWholeDayAtTheKiosk()
    {
        if (!_screenSaver || !_screenSaver->registered())
            QSKIP("no D-Bus session bus (run under dbus-run-session)");
        const FakeScreenSaver &desktop = _screenSaver->fake;
        QTRY_VERIFY(_window->findChild<CheckInPageState *>());
        QTRY_COMPARE(desktop.active(), 1);

        getIt<NavigationService>().navigateToNamedRoute(QStringLiteral("/settings"));
        QTRY_VERIFY(item("kioskPinButton") && item("kioskPinButton")->isVisible());
        QTest::qWait(700);
        click("kioskPinButton");
        QTRY_VERIFY(item("choosePinKeypad") && item("choosePinKeypad")->isVisible());
        QTest::qWait(300);
        for (int round = 0; round < 2; ++round) {
            _station->type(QStringLiteral("2468"));
            QTest::keyClick(_window, Qt::Key_Return);
        }
        QTRY_VERIFY_WITH_TIMEOUT((_kiosk = _window->findChild<KioskPageState *>()), 20000);
        QVERIFY(getIt<KioskModel>().locked());
        QTRY_COMPARE(_window->visibility(), QWindow::FullScreen);
        QTRY_COMPARE(desktop.active(), 1);
        _kiosk->setReturnDelays(800ms, 800ms);
        QTRY_VERIFY(!getIt<KioskModel>().keypadOpen());

        scan(QStringLiteral("QV-NOBODY-0000"));
        QTRY_VERIFY_WITH_TIMEOUT(_kiosk->overlay() == ScannerOverlay::Kind::Failure, 20000);
        QVERIFY(!_window->close());
        QPointer<QQuickItem> keypad;
        QTRY_VERIFY((keypad = item("closeKeypad")) && keypad->isVisible());
        // The card goes back to waiting while the keypad is open.
        QTRY_VERIFY_WITH_TIMEOUT(_kiosk->overlay() == ScannerOverlay::Kind::Default, 5000);
        QTest::qWait(200);
        _station->type(QStringLiteral("9731"));
        QTest::keyClick(_window, Qt::Key_Return);
        QTest::qWait(300);
        // Wrong, so the keypad flashed red: the digits reached it, and nothing else.
        QVERIFY(logText().contains(QStringLiteral("[NumericKeypad]: onKey(): wrong PIN")));
        QVERIFY(!logText().contains(QStringLiteral("9731")));
        QCOMPARE(_kiosk->inputText(), QString());
        QCOMPARE(item("scannerField")->property("text").toString(), QString());
        QVERIFY(getIt<KioskModel>().locked());
        QCOMPARE(_window->visibility(), QWindow::FullScreen);
        QVERIFY(_window->isVisible());
        QCOMPARE(desktop.active(), 1);
        shoot(QStringLiteral("e2e_kiosk_close_keypad_after_card"));

        // Left through the lock and the PIN: the check-in page keeps the screen on.
        QMetaObject::invokeMethod(_window->findChild<QObject *>(QStringLiteral("closeKeypadSheet")), "close");
        QTRY_VERIFY(!keypad || !keypad->isVisible());
        click("lockButton");
        QTRY_VERIFY(item("unlockKeypad") && item("unlockKeypad")->isVisible());
        QTest::qWait(300);
        _station->type(QStringLiteral("2468"));
        QTRY_VERIFY_WITH_TIMEOUT(_window->findChild<CheckInPageState *>(), 20000);
        QTRY_VERIFY(!_window->findChild<KioskPageState *>());
        QTRY_COMPARE(_window->visibility(), QWindow::Windowed);
        QTRY_COMPARE(desktop.active(), 1);

        // A new appearance builds the application afresh: the screen stays on.
        const int cookiesBefore = int(desktop.inhibited.size());
        getIt<ThemeModel>().setThemeMode(QStringLiteral("dark"));
        getIt<QuorvelScanner>().renewGlobalKey();
        QTest::qWait(500);
        QTRY_VERIFY(_window->findChild<CheckInPageState *>());
        QTRY_COMPARE(desktop.active(), 1);
        QVERIFY(desktop.inhibited.size() >= cookiesBefore);
        getIt<ThemeModel>().setThemeMode(QStringLiteral("light"));
    }

    void cleanupTestCase()
    {
        _station.reset();
        _env.reset();
    }
};

QTEST_MAIN(TestE2eKiosk)
#include "tst_e2e_kiosk.moc"
