/*
 * Runs one self-contained scenario with its own server and environment. It signs in, stores the
 * explicit-escort mode and scans a party code without a person's marker, which must open the
 * details page. It then ticks one escort's check box, checks the selection in, and confirms the
 * change both in the page's groups and on the server. Finally it returns to the door through the
 * navigation. All objects are locals, so the window, the environment and the server are destroyed
 * in reverse order when the slot ends.
 */
#include "di/locator.h"
#include "pages/check_in_page.h"
#include "pages/guest_details_page.h"
#include "qml_window.h"
#include "reference_server.h"
#include "services/local/domain_service.h"
#include "services/quorvel/auth_service.h"
#include "services/quorvel/check_in_service.h"
#include "services/settings/scanner_settings_service.h"
#include "states/router_model.h"
#include "test_environment.h"
#include "wait_task.h"

#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <memory>

namespace {
GuestInfo lookUp(const QString &code)
{
    // A fresh server lookup, independent of the page under test.
    return waitTask(getIt<CheckInService>().getGuestInfoFromQrData(code));
}

bool escortIn(const GuestInfo &guest, int position)
{
    // Returns false when the escort list is missing, too short, or has an unset checkedIn at that
    // position.
    return guest.escortPersons && guest.escortPersons->size() > position && guest.escortPersons->at(position).checkedIn.value_or(false);
}
} // namespace

// A party scanned at the door in the mode that names single persons: without a person's marker the
// station opens the party's details, where staff check one escort in by hand.
class TestE2eGuestDetails : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void scanOpensDetailsAndEscortGoesInByHand()
    {
        ReferenceServer server;
        QVERIFY2(server.start(), qPrintable(server.error()));
        TestEnvironment env(TestEnvironment::Http::Network);
        env.setupLocator();
        env.startLogging();
        waitTask(getIt<DomainService>().setDomain(server.baseUrl()));
        // Sign-in must answer 200 before any station screen is opened.
        QCOMPARE(waitTask(getIt<AuthService>().authenticateWithPw(QStringLiteral("demo@quorvel.example"), QStringLiteral("quorvel-demo"),
                                                                  QString()))
                     .statusCode,
                 200);
        ScannerSettings settings;
        settings.checkinMode = CheckinMode::checkIn;
        settings.escortCheckinMode = EscortCheckinMode::explicitGuest;
        waitTask(getIt<ScannerSettingsService>().setScannerSettings(settings));

        StationWindow station;
        QVERIFY(station.window);
        station.window->resize(900, 1000);
        QPointer<CheckInPageState> door;
        // Retried until the check-in page exists; the pointer turns null if that page is later
        // destroyed.
        QTRY_VERIFY_WITH_TIMEOUT((door = station.window->findChild<CheckInPageState *>()), 20000);
        QVERIFY(QTest::qWaitForWindowExposed(station.window));
        station.window->requestActivate();
        QQuickItem *field = station.find("scannerField")->findChild<QQuickItem *>(QStringLiteral("input"));
        // Typing goes to the focused item, so the scan waits for the scanner's inner input.
        QTRY_VERIFY(field->hasActiveFocus());
        // The escort starts out checked out, so the later lookup proves the manual check-in.
        QVERIFY(!escortIn(lookUp(QStringLiteral("QV-PARTY-0002")), 1));

        // No marker follows the code, so the station opens the party's details instead of an
        // overlay.
        station.type(QStringLiteral("QV-PARTY-0002"));
        QTest::keyClick(station.window, Qt::Key_Return);
        QPointer<GuestDetailsPageState> details;
        QTRY_VERIFY_WITH_TIMEOUT((details = station.window->findChild<GuestDetailsPageState *>()), 20000);
        QCOMPARE(getIt<RouterModel>().currentRoute(), QStringLiteral("/details"));
        QTRY_COMPARE_WITH_TIMEOUT(details->status(), GuestDetailsPageState::Status::Loaded, 20000);
        // Index 2 in the page's list is the escort the server holds at position 1.
        QCOMPARE(details->persons().size(), 3);
        QCOMPARE(details->persons().at(2).name, QStringLiteral("Paul Wagner"));
        // The escort sits in group 0 before the check-in and in group 1 afterwards.
        QVERIFY(details->group(0).contains(2));
        QTest::qWait(600);
        QVERIFY(!station.save(QStringLiteral("e2e_details_party")).isEmpty());

        // Tick Paul (escort 1) and check the selection in.
        QQuickItem *list = station.find("notCheckedInList");
        QQuickItem *paulCheck = nullptr;
        // Each card is searched deeply for its name text; only the card with the wanted name
        // yields its check box.
        for (QQuickItem *card : list->childItems())
            if (QQuickItem *name = findItemDeep(card, QStringLiteral("personName")); name && name->property("text") == QStringLiteral("Paul Wagner"))
                paulCheck = findItemDeep(card, QStringLiteral("personCheck"));
        QVERIFY(paulCheck);
        station.click(paulCheck);
        // The check-in button is clicked only once the selection may be checked in.
        QTRY_VERIFY(details->canCheckInSelection());
        station.click(station.find("checkInButton"));
        // The router flag confirms the action ran, and the group change confirms the page
        // reloaded.
        QTRY_VERIFY_WITH_TIMEOUT(getIt<RouterModel>().detailActionExecuted(), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(details->group(1).contains(2), 20000);
        // After the action, the selection no longer offers its buttons.
        QVERIFY(!details->buttons().selection);
        QVERIFY(escortIn(lookUp(QStringLiteral("QV-PARTY-0002")), 1));
        QTest::qWait(600);
        QVERIFY(!station.save(QStringLiteral("e2e_details_after_check_in")).isEmpty());

        // After an action the door is one tap away, without the leave question.
        station.click(station.findDeep("navCheckIn"));
        // The details page object is destroyed once the station has left it.
        QTRY_VERIFY_WITH_TIMEOUT(details.isNull(), 20000);
        QCOMPARE(getIt<RouterModel>().currentRoute(), QStringLiteral("/"));
    }
};

QTEST_MAIN(TestE2eGuestDetails)
#include "tst_e2e_guest_details.moc"
