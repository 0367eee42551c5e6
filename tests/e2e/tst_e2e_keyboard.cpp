#include "di/locator.h"
#include "fake_print_system.h"
#include "modules/layout/keyboard_focus_state.h"
#include "pages/check_in_page.h"
#include "pages/guest_details_page.h"
#include "pages/login_page.h"
#include "platform/cups_print_system.h"
#include "private_cups.h"
#include "qml_window.h"
#include "reference_server.h"
#include "services/hardware/print_service.h"
#include "services/local/domain_service.h"
#include "services/quorvel/check_in_service.h"
#include "services/settings/scanner_settings_service.h"
#include "states/router_model.h"
#include "states/silent_print_model.h"
#include "test_environment.h"
#include "wait_task.h"

#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <functional>

namespace {
// The desktop print system whose printer picker chooses the private queue "q".
class ChoosingCupsPrintSystem : public CupsPrintSystem
{
protected:
    std::optional<int> runPrinterPicker(const QStringList &names, QObject *) override
    {
        for (int i = 0; i < names.size(); ++i)
            if (names[i].contains(QStringLiteral("(q)")))
                return i;
        return std::nullopt;
    }
};

bool escortIn(const QString &code, int position)
{
    const GuestInfo guest = waitTask(getIt<CheckInService>().getGuestInfoFromQrData(code));
    return guest.escortPersons && guest.escortPersons->size() > position && guest.escortPersons->at(position).checkedIn.value_or(false);
}

// The name on the person's card the item stands on, empty elsewhere.
QString cardName(const QQuickItem *item)
{
    const QQuickItem *name = item && item->parentItem() ? findItemDeep(item->parentItem(), QStringLiteral("personName")) : nullptr;
    return name ? name->property("text").toString() : QString();
}
} // namespace

// The whole station driven by the keyboard alone, against the reference server: the window gets
// key events and nothing else, from the sign-in to the name tag that reaches the printer. The test
// reads where the focus is to know how often to press Tab, as a person reads the focus ring.
class TestE2eKeyboard : public QObject
{
    Q_OBJECT
private:
    ReferenceServer _server;
    PrivateCups _cups;
    QQuickWindow *_window = nullptr;

    QQuickItem *focused() const { return _window->activeFocusItem(); }
    QString focusedName() const { return focused() ? focused()->objectName() : QString(); }
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) { QTest::keyClick(_window, key, modifiers); }

    // Presses Tab until the focus is on what `wanted` picks; false after a round of the screen
    // without it. Every stop on the way shows the focus ring.
    bool tabTo(const std::function<bool(QQuickItem *)> &wanted, int limit = 40)
    {
        for (int presses = 0; presses < limit; ++presses) {
            if (focused() && wanted(focused()))
                return true;
            press(Qt::Key_Tab);
            QQuickItem *now = focused();
            const auto *keyboard = _window->findChild<KeyboardFocusState *>();
            if (now && KeyboardFocusState::takesRing(now) && (!keyboard || keyboard->ringTarget() != now)) {
                qWarning() << "no focus ring around" << now;
                return false;
            }
        }
        qWarning() << "Tab did not reach it; the focus is on" << focused();
        return false;
    }
    bool tabTo(const QString &name)
    {
        return tabTo([&](QQuickItem *item) { return item->objectName() == name; });
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(_server.start(), qPrintable(_server.error()));
        QVERIFY2(_cups.start(), qPrintable(_cups.error()));
        QVERIFY2(_cups.addQueue(QStringLiteral("q"), QStringLiteral("Empfang")), qPrintable(_cups.error()));
    }

    void signInScanCheckInAnEscortAndPrint()
    {
        TestEnvironment env(TestEnvironment::Http::Network);
        env.setupLocator();
        env.startLogging();
        static_cast<FakePrintSystem &>(getIt<PrintSystem>()).forwardTo(std::make_unique<ChoosingCupsPrintSystem>());
        waitTask(getIt<DomainService>().setDomain(_server.baseUrl()));
        // The door's settings as a station keeps them: a party without a person's marker opens
        // its details, name tags go to the chosen printer without a dialogue.
        ScannerSettings settings;
        settings.checkinMode = CheckinMode::checkIn;
        settings.escortCheckinMode = EscortCheckinMode::explicitGuest;
        settings.printMode = PrintMode::silent;
        waitTask(getIt<ScannerSettingsService>().setScannerSettings(settings));
        waitTask(getIt<PrintService>().pickSilentPrinter(nullptr));
        QVERIFY(getIt<SilentPrintModel>().settings().printer);

        StationWindow station;
        _window = station.window;
        QVERIFY(_window);
        _window->resize(900, 1000);
        QVERIFY(QTest::qWaitForWindowExposed(_window));
        _window->requestActivate();

        // Sign in: the e-mail field has the focus, Tab leads to the password, Enter signs in.
        QTRY_VERIFY_WITH_TIMEOUT(_window->findChild<LoginPageState *>(), 20000);
        QTRY_VERIFY(focused() && focused()->parentItem() && focused()->parentItem()->objectName() == QStringLiteral("emailField"));
        station.type(QStringLiteral("demo@quorvel.example"));
        press(Qt::Key_Tab);
        QCOMPARE(focused()->parentItem()->objectName(), QStringLiteral("passwordField"));
        station.type(QStringLiteral("quorvel-demo"));
        press(Qt::Key_Return);

        // The door: the scanner field has the focus; the party's code opens its details.
        QPointer<CheckInPageState> door;
        QTRY_VERIFY_WITH_TIMEOUT((door = _window->findChild<CheckInPageState *>()), 20000);
        QQuickItem *field = station.find("scannerField")->findChild<QQuickItem *>(QStringLiteral("input"));
        QTRY_VERIFY(field->hasActiveFocus());
        QVERIFY(!escortIn(QStringLiteral("QV-PARTY-0002"), 1));
        const bool firstEscortBefore = escortIn(QStringLiteral("QV-PARTY-0002"), 0);
        station.type(QStringLiteral("QV-PARTY-0002"));
        press(Qt::Key_Return);
        QPointer<GuestDetailsPageState> details;
        QTRY_VERIFY_WITH_TIMEOUT((details = _window->findChild<GuestDetailsPageState *>()), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(details->status(), GuestDetailsPageState::Status::Loaded, 20000);
        QCOMPARE(getIt<RouterModel>().currentRoute(), QStringLiteral("/details"));
        QTest::qWait(600);

        // Paul Wagner (escort 1): his check box, Space, then the check-in button and Enter.
        QVERIFY(tabTo([](QQuickItem *item) {
            return item->objectName() == QStringLiteral("personCheck") && cardName(item) == QStringLiteral("Paul Wagner");
        }));
        QVERIFY(!station.save(QStringLiteral("e2e_keyboard_check_box")).isEmpty());
        press(Qt::Key_Space);
        QTRY_VERIFY(details->canCheckInSelection());
        QVERIFY(tabTo(QStringLiteral("checkInButton")));
        QVERIFY(!station.save(QStringLiteral("e2e_keyboard_check_in_button")).isEmpty());
        press(Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(details->group(1).contains(2), 20000);
        QVERIFY(escortIn(QStringLiteral("QV-PARTY-0002"), 1));
        // Nobody else of the party changed.
        QCOMPARE(escortIn(QStringLiteral("QV-PARTY-0002"), 0), firstEscortBefore);

        // His details sheet from his info button, its print button, the name tag in the chooser.
        QTest::qWait(600);
        QVERIFY(tabTo([](QQuickItem *item) {
            return item->objectName() == QStringLiteral("personInfo") && cardName(item) == QStringLiteral("Paul Wagner");
        }));
        QPointer<QQuickItem> info = focused();
        press(Qt::Key_Return);
        QObject *personSheet = station.find<QObject>("personSheet");
        QVERIFY(personSheet);
        QTRY_VERIFY(personSheet->property("opened").toBool());
        QVERIFY(tabTo(QStringLiteral("sheetPrint")));
        press(Qt::Key_Return);
        QTRY_VERIFY(findItemDeep(_window->contentItem(), QStringLiteral("printNameTagButton")));
        QVERIFY(tabTo(QStringLiteral("printNameTagButton")));
        QVERIFY(!station.save(QStringLiteral("e2e_keyboard_print_chooser")).isEmpty());
        const int before = _cups.receivedCount();
        press(Qt::Key_Return);
        QVERIFY2(_cups.waitForDocuments(before + 1), qPrintable(_cups.errorLog()));
        QVERIFY(_cups.received().last().startsWith("%PDF"));

        // The chooser gave the focus back to the print button; Escape closes the person's sheet
        // and the focus is on his info button again.
        QTRY_COMPARE(focusedName(), QStringLiteral("sheetPrint"));
        press(Qt::Key_Escape);
        QTRY_VERIFY(!personSheet->property("visible").toBool());
        QTRY_COMPARE(focused(), info.data());
        QCOMPARE(getIt<RouterModel>().currentRoute(), QStringLiteral("/details"));
    }
};

QTEST_MAIN(TestE2eKeyboard)
#include "tst_e2e_keyboard.moc"
