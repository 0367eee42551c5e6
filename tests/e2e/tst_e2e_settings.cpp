/*
 * Checks that the check-in mode picked on the settings page changes what a scan does. The test
 * signs in against a local reference server before the station window opens, so the window starts
 * on the check-in page. It opens the settings page and moves the mode drop-down with the keyboard.
 * It then checks that the page shows the new choice and that the scanner settings service has
 * stored it. Finally it closes settings, scans a code, and expects the guest's details page, with
 * nobody checked in.
 */
#include "di/locator.h"
#include "pages/check_in_page.h"
#include "pages/guest_details_page.h"
#include "pages/settings_page.h"
#include "qml_window.h"
#include "reference_server.h"
#include "services/local/domain_service.h"
#include "services/local/navigation_service.h"
#include "services/quorvel/auth_service.h"
#include "services/settings/scanner_settings_service.h"
#include "states/router_model.h"
#include "test_environment.h"
#include "wait_task.h"

#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

// The check-in mode chosen on the settings page through its drop-down decides what the next scan
// does: "show details" opens the guest's details instead of checking in.
class TestE2eSettings : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void checkinModeChosenOnTheSettingsPage()
    {
        ReferenceServer server;
        QVERIFY2(server.start(), qPrintable(server.error()));
        TestEnvironment env(TestEnvironment::Http::Network);
        env.setupLocator();
        env.startLogging();
        // The domain points at the reference server before signing in, so the password request
        // goes to it.
        waitTask(getIt<DomainService>().setDomain(server.baseUrl()));
        QCOMPARE(waitTask(getIt<AuthService>().authenticateWithPw(QStringLiteral("demo@quorvel.example"), QStringLiteral("quorvel-demo"),
                                                                  QString()))
                     .statusCode,
                 200);

        StationWindow station;
        QVERIFY(station.window);
        station.window->resize(900, 1000);
        QTRY_VERIFY_WITH_TIMEOUT(station.window->findChild<CheckInPageState *>(), 20000);
        QVERIFY(QTest::qWaitForWindowExposed(station.window));
        station.window->requestActivate();

        // The door's settings button leads to the settings page.
        getIt<NavigationService>().navigateToNamedRoute(QStringLiteral("/settings"));
        QPointer<SettingsPageState> settings;
        // The assignment inside QTRY keeps the page in a QPointer, which turns null once the page
        // is destroyed; the wait after closing relies on that.
        QTRY_VERIFY_WITH_TIMEOUT((settings = station.window->findChild<SettingsPageState *>()), 20000);
        QTRY_VERIFY(settings->loaded());
        QTest::qWait(600);
        // The drop-down's inner item is found by the object name "select" under checkinModeSelect;
        // it must have focus so the arrow keys below reach it.
        QQuickItem *select = findItemDeep(station.findDeep("checkinModeSelect"), QStringLiteral("select"));
        QVERIFY(select);
        select->forceActiveFocus();
        // Check in, check out, in and out, auto check-out, show details.
        for (int i = 0; i < 4; ++i)
            QTest::keyClick(station.window, Qt::Key_Down);
        QTRY_COMPARE(settings->selectedValue(QStringLiteral("scanner_checkin_mode")), QStringLiteral("CheckinMode.showDetails"));
        // Reading back through the service proves the choice was stored, not only shown; QTRY
        // retries while the write may still be pending.
        QTRY_COMPARE(waitTask(getIt<ScannerSettingsService>().getScannerSettings()).checkinMode, CheckinMode::showDetails);
        QVERIFY(!station.save(QStringLiteral("e2e_settings_show_details")).isEmpty());

        station.click(station.findDeep("closeButton"));
        QPointer<CheckInPageState> door;
        // Both conditions are needed: the check-in page is back and the settings page object is
        // gone.
        QTRY_VERIFY_WITH_TIMEOUT((door = station.window->findChild<CheckInPageState *>()) && settings.isNull(), 20000);
        QQuickItem *field = station.find("scannerField")->findChild<QQuickItem *>(QStringLiteral("input"));
        // Typed keys go to the focused item, so the scanner input must regain focus after settings
        // close before the code is typed.
        QTRY_VERIFY(field->hasActiveFocus());
        station.type(QStringLiteral("QV-SINGLE-0001"));
        QTest::keyClick(station.window, Qt::Key_Return);
        QPointer<GuestDetailsPageState> details;
        QTRY_VERIFY_WITH_TIMEOUT((details = station.window->findChild<GuestDetailsPageState *>()), 20000);
        // Persons are read only once the page reports Loaded; first() needs at least one person.
        QTRY_COMPARE_WITH_TIMEOUT(details->status(), GuestDetailsPageState::Status::Loaded, 20000);
        QCOMPARE(details->persons().first().name, QStringLiteral("Anna Berger"));
        // Nobody was checked in by the scan.
        QVERIFY(!details->persons().first().checkedIn);
    }
};

QTEST_MAIN(TestE2eSettings)
#include "tst_e2e_settings.moc"
