/*
 * Exercises DbusWakeLock against a screen saver service that FakeScreenSaverService registers on
 * the session bus, checking that enable() inhibits once and disable() hands back the cookie the
 * service returned. Further cases cover a disable() while the inhibit reply is still pending, a
 * bus with no screen saver service, and no session bus at all; in the last two the lock still
 * counts as enabled and an error is logged. Each case builds a TestEnvironment with logging
 * started so that logText() can be searched. The last case checks that the desktop platform setup
 * registers a DbusWakeLock as the WakeLock.
 */
#include "di/locator.h"
#include "fake_screen_saver.h"
#include "platform/dbus_wake_lock.h"
#include "platform/desktop_platform.h"
#include "services/local/logging_service.h"
#include "test_environment.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QSignalSpy>
#include <QTest>

namespace {
// Gates the bus-dependent cases; withoutSessionBus uses the inverse gate, so one binary serves
// both the normal run and the run with an unreachable bus address.
bool haveSessionBus()
{
    return QDBusConnection::sessionBus().isConnected();
}
} // namespace

class TestDbusWakeLock : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void inhibitsAndReleasesWithTheSameCookie()
    {
        if (!haveSessionBus())
            QSKIP("no D-Bus session bus (run under dbus-run-session)");
        TestEnvironment env;
        env.startLogging();
        FakeScreenSaverService service;
        QVERIFY(service.registered());

        DbusWakeLock lock;
        QVERIFY(!lock.isEnabled());
        // The spy records the single bool argument of each answer, whether the inhibit succeeded;
        // wait() returns once the asynchronous reply has arrived.
        QSignalSpy answered(&lock, &DbusWakeLock::inhibitAnswered);
        lock.enable();
        QVERIFY(lock.isEnabled());
        // A second request while the first is on its way must not inhibit twice.
        lock.enable();
        QVERIFY(answered.wait());
        QCOMPARE(answered.first().first().toBool(), true);
        // Exactly one inhibit on the service proves the second enable() was swallowed while the
        // first request was pending.
        QCOMPARE(service.fake.inhibited.size(), 1);
        QCOMPARE(service.fake.inhibited.first().application, QStringLiteral("quorvel-checkin"));
        QVERIFY(!service.fake.inhibited.first().reason.isEmpty());
        QVERIFY(lock.isHeld());

        lock.disable();
        QVERIFY(!lock.isEnabled());
        // QTRY_COMPARE because the release call is asynchronous too; the released cookie must be
        // exactly the one the service issued.
        QTRY_COMPARE(service.fake.released, QList<uint>{service.fake.inhibited.first().cookie});
        QVERIFY(!lock.isHeld());

        // Releasing again sends nothing more; asking again inhibits afresh.
        lock.disable();
        lock.enable();
        QVERIFY(answered.wait());
        // A second inhibit while the release count stays at 1 shows that the repeated disable()
        // sent nothing.
        QCOMPARE(service.fake.inhibited.size(), 2);
        QCOMPARE(service.fake.released.size(), 1);
        QVERIFY(!logText().contains(QStringLiteral("[ERROR]")));
    }

    void releasedWhileTheRequestIsOnItsWay()
    {
        if (!haveSessionBus())
            QSKIP("no D-Bus session bus (run under dbus-run-session)");
        TestEnvironment env;
        env.startLogging();
        FakeScreenSaverService service;
        QVERIFY(service.registered());

        DbusWakeLock lock;
        QSignalSpy answered(&lock, &DbusWakeLock::inhibitAnswered);
        lock.enable();
        // disable() runs before the inhibit reply can arrive, so the lock learns its cookie only
        // after it is no longer wanted.
        lock.disable();
        QVERIFY(answered.wait());
        // The late cookie is handed back at once instead of keeping the screen on for ever.
        QCOMPARE(service.fake.inhibited.size(), 1);
        QTRY_COMPARE(service.fake.released, QList<uint>{service.fake.inhibited.first().cookie});
        QVERIFY(!lock.isHeld());
        QVERIFY(!lock.isEnabled());
    }

    void withoutScreenSaverItLogsAndGoesOn()
    {
        if (!haveSessionBus())
            QSKIP("no D-Bus session bus (run under dbus-run-session)");
        // Precondition: with a screen saver already on this bus the call would succeed and the
        // case would prove nothing.
        QVERIFY(!QDBusConnection::sessionBus().interface()->isServiceRegistered(DbusWakeLock::service).value());
        TestEnvironment env;
        env.startLogging();
        DbusWakeLock lock;
        QSignalSpy answered(&lock, &DbusWakeLock::inhibitAnswered);
        lock.enable();
        QVERIFY(answered.wait());
        // The answer is false because the call failed with no service to receive it.
        QCOMPARE(answered.first().first().toBool(), false);
        // Still counted as asked for, so the scanning screen does not ask on every rebuild.
        QVERIFY(lock.isEnabled());
        QVERIFY(!lock.isHeld());
        lock.enable();
        const QString log = logText();
        // A count of 1 shows that the second enable() while already enabled neither called the bus
        // nor logged again.
        QCOMPARE(log.count(QStringLiteral("enable(): Error: keep-screen-on lock not available")), 1);
        QVERIFY(log.contains(QStringLiteral("org.freedesktop.DBus.Error.ServiceUnknown")));
        lock.disable();
        QVERIFY(!lock.isEnabled());
    }

    // Run by CTest with a session bus address that leads nowhere.
    void withoutSessionBus()
    {
        if (haveSessionBus())
            QSKIP("a session bus answers; tst_dbus_wake_lock_no_bus runs this case without one");
        TestEnvironment env;
        env.startLogging();
        DbusWakeLock lock;
        lock.enable();
        QVERIFY(lock.isEnabled());
        QVERIFY(!lock.isHeld());
        // On this path the error is logged synchronously inside enable(), so no spy wait is
        // needed.
        QVERIFY(logText().contains(QStringLiteral("enable(): Error: keep-screen-on lock not available, no session bus")));
        lock.disable();
        QVERIFY(!lock.isEnabled());
    }

    // The scanning screen looks the lock up in the registry: the desktop must provide one.
    void desktopRegistersTheDbusLock()
    {
        TestEnvironment env;
        env.startLogging();
        // The registry is emptied so that setupDesktopPlatform registers into a fresh locator,
        // with a logging service put in first.
        Locator::instance().reset();
        Locator::instance().registerLazySingleton<LoggingService>([] { return std::make_unique<LoggingService>(); });
        setupDesktopPlatform();
        // dynamic_cast checks the concrete type behind the WakeLock interface, not merely that one
        // is registered.
        QVERIFY(dynamic_cast<DbusWakeLock *>(&getIt<WakeLock>()));
    }
};

// No GUI is needed, but the core event loop still delivers the asynchronous D-Bus replies that
// wait() and QTRY_COMPARE depend on.
QTEST_GUILESS_MAIN(TestDbusWakeLock)
#include "tst_dbus_wake_lock.moc"
