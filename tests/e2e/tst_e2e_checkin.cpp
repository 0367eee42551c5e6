/*
 * Drives the real check-in screen against one reference server, started once for the whole run.
 * initTestCase signs in, stores check-in settings and waits for the page. Each slot then scans a
 * sample code and checks the overlay, the page state and, through a fresh lookup, what the server
 * stored. The slots share one window, one page and one server database, and QtTest runs them in
 * declared order. So a slot sees what the earlier ones left behind, and each failure is cleared
 * with the reset button before the next scan.
 */
#include "di/locator.h"
#include "pages/check_in_page.h"
#include "qml_window.h"
#include "recording_audio_player.h"
#include "reference_server.h"
#include "services/local/domain_service.h"
#include "services/quorvel/auth_service.h"
#include "services/quorvel/check_in_service.h"
#include "services/settings/scanner_settings_service.h"
#include "states/client_card_model.h"
#include "states/router_model.h"
#include "test_environment.h"
#include "wait_task.h"

#include <QDir>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <memory>

namespace {
// The station's own view of a guest on the server, read by a fresh lookup.
GuestInfo lookUp(const QString &code)
{
    // Asks the server again on every call rather than reading page state, so the answer shows what
    // was actually stored.
    return waitTask(getIt<CheckInService>().getGuestInfoFromQrData(code));
}

bool escortIn(const GuestInfo &guest, int position)
{
    // Returns false when the guest has no escort list, too few escorts, or an unset checkedIn.
    // Position 1 is the second escort.
    return guest.escortPersons && guest.escortPersons->size() > position && guest.escortPersons->at(position).checkedIn.value_or(false);
}

// A signature: one stroke across the middle of the pad, as a finger would draw it.
void sign(QQuickWindow *window, QQuickItem *pad)
{
    QVERIFY(pad);
    // The stroke starts at 20% of the width, at half height. Each of ten steps moves 6% further
    // right and alternates 10% below and above the middle. Step 10 reaches 0.2 + 0.6 = 0.8, where
    // the release happens.
    const QPointF from = pad->mapToScene(QPointF(pad->width() * 0.2, pad->height() * 0.5));
    QTest::mousePress(window, Qt::LeftButton, {}, from.toPoint());
    for (int step = 1; step <= 10; ++step) {
        const QPointF at = pad->mapToScene(QPointF(pad->width() * (0.2 + 0.06 * step), pad->height() * (0.5 + (step % 2 ? 0.1 : -0.1))));
        QTest::mouseMove(window, at.toPoint(), 10);
    }
    QTest::mouseRelease(window, Qt::LeftButton, {}, pad->mapToScene(QPointF(pad->width() * 0.8, pad->height() * 0.5)).toPoint());
}
} // namespace

// The door at work: codes typed into the focused scanner field of the real check-in screen, the
// overlays it shows, and what the reference server recorded.
class TestE2eCheckIn : public QObject
{
    Q_OBJECT
private:
    // A member, so it starts in initTestCase and its child process lives until the test object is
    // destroyed.
    ReferenceServer _server;
    std::unique_ptr<TestEnvironment> _env;
    std::unique_ptr<StationWindow> _station;
    QQuickWindow *_window = nullptr;
    // Becomes null instead of dangling if the page object is destroyed.
    QPointer<CheckInPageState> _page;

    QQuickItem *item(const char *name) const { return _station->find(name); }
    void click(QQuickItem *target) const
    {
        QVERIFY(target);
        _station->click(target);
    }
    bool overlayIs(ScannerOverlay::Kind kind) const { return _page->overlay() == kind; }

    // Types the code as the hand-held scanner does, into whatever has the focus, then Enter.
    void scan(const QString &code)
    {
        // The focus belongs to the inner "input" child of the scanner field, not to the field item
        // itself.
        QQuickItem *field = item("scannerField")->findChild<QQuickItem *>(QStringLiteral("input"));
        // Keys go to whatever has the focus, so typing waits until the field holds it.
        QTRY_VERIFY(field->hasActiveFocus());
        _station->type(code);
        QTest::keyClick(_window, Qt::Key_Return);
    }

    // Waits for the overlay that answers the scan (the boxes slide for half a second).
    void waitForOverlay(ScannerOverlay::Kind kind)
    {
        // The 20-second limit allows for the server round trip. The extra 600 ms outlasts the
        // half-second slide, so screenshots and clicks see the boxes at rest.
        QTRY_VERIFY_WITH_TIMEOUT(overlayIs(kind), 20000);
        QTest::qWait(600);
    }

    void resetAfterFailure()
    {
        // The button is pressed where it rests once the box has slid up.
        QTRY_COMPARE(item("failureBox")->height(), 400.0);
        click(item("resetButton"));
        // Waiting for the default overlay means the next slot starts from the idle screen.
        QTRY_VERIFY(overlayIs(ScannerOverlay::Kind::Default));
    }

    void shoot(const QString &name)
    {
        // An empty path from save() means no screenshot was written, and that fails the test.
        QVERIFY(!_station->save(name).isEmpty());
    }

private Q_SLOTS:
    void initTestCase()
    {
        // On failure the test output carries the server's own reason.
        QVERIFY2(_server.start(), qPrintable(_server.error()));
        _env = std::make_unique<TestEnvironment>(TestEnvironment::Http::Network);
        _env->setupLocator();
        _env->startLogging();
        // The domain is set first, so the sign-in that follows goes to the child server.
        waitTask(getIt<DomainService>().setDomain(_server.baseUrl()));
        const HttpResponse answer = waitTask(getIt<AuthService>().authenticateWithPw(
            QStringLiteral("demo@quorvel.example"), QStringLiteral("quorvel-demo"), QString()));
        QCOMPARE(answer.statusCode, 200);
        ScannerSettings settings;
        settings.checkinMode = CheckinMode::checkIn;
        // In this mode a party code needs a person's marker to check in one escort, which
        // partyWithEscortMarker relies on.
        settings.escortCheckinMode = EscortCheckinMode::explicitGuest;
        waitTask(getIt<ScannerSettingsService>().setScannerSettings(settings));
        // The event is set directly in the card model because no event picker is driven here.
        getIt<ClientCardModel>().setEventId(QStringLiteral("ev-sommergala"));
        getIt<ClientCardModel>().setEventName(QStringLiteral("Sommergala"));

        _station = std::make_unique<StationWindow>();
        _window = _station->window;
        QVERIFY(_window);
        _window->resize(1024, 900);
        // The assignment inside the condition is retried until the page object exists, and leaves
        // it in _page.
        QTRY_VERIFY_WITH_TIMEOUT((_page = _window->findChild<CheckInPageState *>()), 20000);
        // Route "/" is the check-in screen the slots drive.
        QCOMPARE(getIt<RouterModel>().currentRoute(), QStringLiteral("/"));
        QVERIFY(QTest::qWaitForWindowExposed(_window));
        // The window must be active to receive key events. The pause lets the screen settle before
        // the first screenshot.
        _window->requestActivate();
        QTest::qWait(600);
        shoot(QStringLiteral("e2e_checkin_default"));
    }

    void singleGuest()
    {
        // The guest is checked out on the server beforehand, so the later lookup proves that this
        // scan checked him in.
        QVERIFY(!lookUp(QStringLiteral("QV-SINGLE-0001")).mainGuestCheckedIn.value_or(false));
        scan(QStringLiteral("QV-SINGLE-0001"));
        waitForOverlay(ScannerOverlay::Kind::Success);
        QCOMPARE(_page->getGuestName(), QStringLiteral("Anna Berger"));
        QVERIFY(!_page->getSuccessActionName().isEmpty());
        // A successful scan empties the field, ready for the next code.
        QCOMPARE(_page->inputText(), QString());
        shoot(QStringLiteral("e2e_checkin_success"));
        QVERIFY(lookUp(QStringLiteral("QV-SINGLE-0001")).mainGuestCheckedIn.value_or(false));
    }

    // The marker names the second escort: only Paul Wagner goes in.
    void partyWithEscortMarker()
    {
        const GuestInfo before = lookUp(QStringLiteral("QV-PARTY-0002"));
        QVERIFY(!escortIn(before, 1));
        // The marker's escort=1 selects the escort at position 1, the one escortIn checks.
        scan(QStringLiteral("QV-PARTY-0002?type=escort&escort=1"));
        waitForOverlay(ScannerOverlay::Kind::Success);
        QCOMPARE(_page->getGuestName(), QStringLiteral("Paul Wagner"));
        const GuestInfo after = lookUp(QStringLiteral("QV-PARTY-0002"));
        QVERIFY(escortIn(after, 1));
        // Only the named escort changes; the main guest stays out.
        QVERIFY(!after.mainGuestCheckedIn.value_or(false));
    }

    void valueCard()
    {
        // The "T:" prefix makes the page treat the code as a ticket with a usage count.
        scan(QStringLiteral("T:QV-VALUE-0006"));
        waitForOverlay(ScannerOverlay::Kind::Success);
        QVERIFY(_page->view().ticketScan);
        QVERIFY(item("ticketSuccessOverlay")->isVisible());
        QCOMPARE(_page->view().usageLine, QStringLiteral("1 von 3 Entwertungen"));
        shoot(QStringLiteral("e2e_checkin_ticket"));
    }

    void clientCard()
    {
        // The "ac:" prefix is not a ticket scan; the success action equals the configured check-in
        // mode's name.
        scan(QStringLiteral("ac:QV-CLIENT-0007"));
        waitForOverlay(ScannerOverlay::Kind::Success);
        QVERIFY(!_page->view().ticketScan);
        QCOMPARE(_page->getGuestName(), QStringLiteral("Mara Friedrich"));
        QCOMPARE(_page->getSuccessActionName(), _page->getCheckinModeName(CheckinMode::checkIn));
    }

    // The photo consent is required and signed; the newsletter is optional and declined.
    void agreementsSignedThenSubmitted()
    {
        scan(QStringLiteral("QV-AGREE-0004"));
        waitForOverlay(ScannerOverlay::Kind::Signature);
        QCOMPARE(_page->agreements().size(), 2);
        // Nothing is stored while the signature overlay is open.
        QVERIFY(!lookUp(QStringLiteral("QV-AGREE-0004")).mainGuestCheckedIn.value_or(false));

        QQuickItem *pad = item("signaturePad");
        sign(_window, pad);
        shoot(QStringLiteral("e2e_checkin_signature"));
        click(item("submitButton"));
        // The required agreement is signed and submitted first; the optional one is then declined.
        QTest::qWait(200);
        click(item("declineButton"));
        waitForOverlay(ScannerOverlay::Kind::Success);
        QCOMPARE(_page->getGuestName(), QStringLiteral("Max Schulz"));
        QVERIFY(lookUp(QStringLiteral("QV-AGREE-0004")).mainGuestCheckedIn.value_or(false));
    }

    void unknownCode()
    {
        scan(QStringLiteral("NOPE"));
        waitForOverlay(ScannerOverlay::Kind::Failure);
        QVERIFY(!_page->view().failureMessage.isEmpty());
        QVERIFY(!_page->view().guestKnown);
        // The failed text stays; the field waits for the reset button: a code scanned now goes
        // nowhere.
        QCOMPARE(_page->inputText(), QStringLiteral("NOPE"));
        QQuickItem *field = item("scannerField")->findChild<QQuickItem *>(QStringLiteral("input"));
        QVERIFY(!field->hasActiveFocus());
        // With the field unfocused, "A" and Enter must change nothing. The text and overlay
        // checked after 200 ms prove it.
        QTest::keyClick(_window, Qt::Key_A);
        QTest::keyClick(_window, Qt::Key_Return);
        QTest::qWait(200);
        QCOMPARE(_page->inputText(), QStringLiteral("NOPE"));
        QVERIFY(overlayIs(ScannerOverlay::Kind::Failure));
        shoot(QStringLiteral("e2e_checkin_failure"));
        resetAfterFailure();
    }

    // Whatever the scanner types ends in a clear answer, and the page goes on working.
    void oddInput_data()
    {
        QTest::addColumn<QString>("code");
        // A 3000-character code.
        QTest::newRow("very long") << QString(3000, QLatin1Char('Q'));
        QTest::newRow("control characters") << QStringLiteral("QV-\x01\x1b[31m-0001\t");
        QTest::newRow("non-Latin letters") << QStringLiteral("ГОСТЬ-日本-0001");
        QTest::newRow("emoji") << QStringLiteral("QV-\U0001F600-0001");
        QTest::newRow("marker without number") << QStringLiteral("QV-PARTY-0002?type=escort&escort=");
    }
    void oddInput()
    {
        QFETCH(QString, code);
        QVERIFY(_page);
        // Calling submit directly skips typing, so control characters reach the page unchanged.
        _page->submit(code);
        // Either answer counts; only a failure has to carry a message and be reset before the next
        // row.
        QTRY_VERIFY_WITH_TIMEOUT(overlayIs(ScannerOverlay::Kind::Failure) || overlayIs(ScannerOverlay::Kind::Success), 20000);
        if (overlayIs(ScannerOverlay::Kind::Failure)) {
            QVERIFY(!_page->view().failureMessage.isEmpty());
            resetAfterFailure();
        }
    }

    // After all of that the same screen still checks a guest in.
    void stillWorking()
    {
        // The last odd-input row may have left a success overlay, so the page is reset before
        // scanning.
        _page->reset();
        // Non-ASCII letters go through the real typing path here.
        scan(QStringLiteral("QV-MÜLLER-0008"));
        waitForOverlay(ScannerOverlay::Kind::Success);
        QCOMPARE(_page->getGuestName(), QStringLiteral("Zoë Müller"));
    }

    void cleanupTestCase()
    {
        // The window goes first, while the environment it was built on still exists.
        _station.reset();
        _env.reset();
    }
};

QTEST_MAIN(TestE2eCheckIn)
#include "tst_e2e_checkin.moc"
