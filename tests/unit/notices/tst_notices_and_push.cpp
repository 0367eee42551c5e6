/*
 * Tests the snackbar notices and push handling of a desktop station, each against a fresh
 * TestEnvironment whose locator is set up, and whose logging is started wherever the log is
 * checked. Snackbar tests spy on snackBarRequested and check the signal's text and kind together
 * with the line written to the log. Push tests drive FirebaseService through initNotifications and
 * disableNotifications against the fake HTTP client and the in-memory store. They then check the
 * requests sent, the stored scanner settings and the log.
 */
#include "di/locator.h"
#include "fake_http_client.h"
#include "fixed_push_token_source.h"
#include "memory_key_value_store.h"
#include "services/firebase/firebase_service.h"
#include "services/local/auth_token_service.h"
#include "services/local/domain_service.h"
#include "services/local/permission_service.h"
#include "services/local/snackbar_service.h"
#include "services/settings/scanner_settings_service.h"
#include "test_environment.h"
#include "wait_task.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>

class TestNoticesAndPush : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The two flags map to one kind; when both are set the error kind is expected, so error takes
    // precedence over success.
    void showSnackBar_data()
    {
        QTest::addColumn<bool>("isError");
        QTest::addColumn<bool>("isSuccess");
        QTest::addColumn<SnackbarService::Kind>("kind");
        QTest::addColumn<QString>("line");
        // Each log tag is spelled exactly as the service writes it, NormalPupUp included, since
        // the check is a plain substring match.
        QTest::newRow("neutral") << false << false << SnackbarService::Kind::Neutral << "[INFO]: [SnackbarService]: showSnackBar(): NormalPupUp: Hallo";
        QTest::newRow("success") << false << true << SnackbarService::Kind::Success << "[INFO]: [SnackbarService]: showSnackBar(): SuccessPopUp: Hallo";
        QTest::newRow("error") << true << false << SnackbarService::Kind::Error << "[INFO]: [SnackbarService]: showSnackBar(): ErrorPopUp: Hallo";
        QTest::newRow("both: error wins") << true << true << SnackbarService::Kind::Error << "[INFO]: [SnackbarService]: showSnackBar(): ErrorPopUp: Hallo";
    }
    void showSnackBar()
    {
        QFETCH(bool, isError);
        QFETCH(bool, isSuccess);
        QFETCH(SnackbarService::Kind, kind);
        QFETCH(QString, line);
        TestEnvironment env;
        env.setupLocator();
        env.startLogging();
        QSignalSpy notices(&getIt<SnackbarService>(), &SnackbarService::snackBarRequested);
        getIt<SnackbarService>().showSnackBar(QStringLiteral("Hallo"), isError, isSuccess);
        QCOMPARE(notices.count(), 1);
        QCOMPARE(notices.first().at(0).toString(), QStringLiteral("Hallo"));
        QCOMPARE(notices.first().at(1).value<SnackbarService::Kind>(), kind);
        // Appending the newline makes the match require the line to end right after the message;
        // on failure the whole log is printed.
        QVERIFY2(logText().contains(line + QLatin1Char('\n')), qPrintable(logText()));
    }

    // logError only writes an error line to the log and emits no snackBarRequested signal, so
    // staff see no notice.
    void printFailureLineShowsNothing()
    {
        TestEnvironment env;
        env.setupLocator();
        env.startLogging();
        QSignalSpy notices(&getIt<SnackbarService>(), &SnackbarService::snackBarRequested);
        getIt<SnackbarService>().logError();
        QCOMPARE(notices.count(), 0);
        QVERIFY(logText().contains(QStringLiteral("[ERROR]: [SnackbarService]: Fehler beim Drucken!\n")));
    }

    void noBluetoothOnDesktop()
    {
        TestEnvironment env;
        env.setupLocator();
        // On desktop the Bluetooth permission request resolves to false.
        QVERIFY(!waitTask(getIt<PermissionService>().getBluetoothPermissions()));
    }

    void desktopPushSendsNothing()
    {
        TestEnvironment env;
        env.setupLocator();
        env.startLogging();
        // The desktop's own push facility, not the test double.
        Locator::instance().replaceWith<PushTokenSource>(std::make_unique<DesktopPushTokenSource>());
        // The write count is taken after setup, so the comparison covers only init and disable,
        // which must leave the store untouched.
        const int writes = env.store().writes;
        waitTask(getIt<FirebaseService>().initNotifications());
        waitTask(getIt<FirebaseService>().disableNotifications());
        QVERIFY(env.http().requests.isEmpty());
        QCOMPARE(env.store().writes, writes);
        const QString log = logText();
        QVERIFY(log.contains(QStringLiteral("[FirebaseService]: initNotifications()\n")));
        // With the desktop source the token is logged as null for both calls, and neither call
        // sends a request.
        QVERIFY(log.contains(QStringLiteral("[FirebaseService]: initNotifications(): FirebaseCloudMessagingToken: null\n")));
        QVERIFY(log.contains(QStringLiteral("[FirebaseService]: disableNotifications()\n")));
        QVERIFY(log.contains(QStringLiteral("[FirebaseService]: disableNotifications(): FirebaseCloudMessagingToken: null\n")));
    }

    void withdrawalWithToken()
    {
        TestEnvironment env;
        env.setupLocator();
        env.startLogging();
        // The saved token tok-p is what later appears as the bearer in the authorization header.
        waitTask(getIt<AuthTokenService>().saveAuthToken({QStringLiteral("tok-p"), QStringLiteral("r"), 36000, QDateTime::currentDateTime()}));
        const QString url = productionBaseAddress() + QStringLiteral("push/firebase/devices");
        // The scripted 404 shows that a failed unregistration is only logged; notificationMode is
        // still stored as disabled.
        env.http().on("DELETE", url, HttpResponse{404, {}, "{}"});
        static_cast<FixedPushTokenSource &>(getIt<PushTokenSource>()).token = QStringLiteral("device-TOKEN-5521");
        FirebaseService &firebase = getIt<FirebaseService>();

        waitTask(firebase.disableNotifications());
        QCOMPARE(env.http().requests.size(), 1);
        const HttpRequest request = env.http().requests.first();
        QCOMPARE(request.method, QByteArray("DELETE"));
        QCOMPARE(request.url, url);
        QCOMPARE(request.header("Content-Type"), QByteArray("application/json; charset=utf-8"));
        QCOMPARE(request.header("authorization"), QByteArray("Bearer tok-p"));
        // The body carries the device token from the fixed token source as a JSON object.
        QCOMPARE(request.body, QByteArray(R"({"token":"device-TOKEN-5521"})"));
        const ScannerSettings settings = waitTask(getIt<ScannerSettingsService>().getScannerSettings());
        QCOMPARE(settings.notificationMode, NotificationMode::disabled);
        // Only notificationMode changes; checkinMode stays at its default.
        QCOMPARE(settings.checkinMode, ScannerSettings::defaults().checkinMode);

        // A token on a desktop is never registered.
        waitTask(firebase.initNotifications());
        // Even with a token at hand, initNotifications on desktop sends nothing, so the count
        // stays at the single DELETE.
        QCOMPARE(env.http().requests.size(), 1);
        const QString log = logText();
        QVERIFY(log.contains(QStringLiteral("disableNotifications(): UnregistrationStatus: 404\n")));
        QVERIFY(log.contains(QStringLiteral("[ERROR]: [FirebaseService]: initNotifications(): Error: Plattform is neither IOS nor Android. PushNotifications will not be enabled.")));
        // The device token never reaches the log; only the status code and the platform error are
        // written.
        QVERIFY(!log.contains(QStringLiteral("device-TOKEN-5521")));
    }
};

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication, as none of them needs a GUI.
QTEST_GUILESS_MAIN(TestNoticesAndPush)
#include "tst_notices_and_push.moc"
