/*
 * Checks that KioskSessionKeeper::restore turns the kiosk on only for the stored PIN values the
 * rows mark as valid, and that a PIN entered twice on the lock screen's keypad replaces the stored
 * one. Each test builds a fresh TestEnvironment and locator first, because KioskModel comes from
 * getIt and the keeper is built on it and on env.credentials().
 */
#include "di/locator.h"
#include "memory_credential_store.h"
#include "modules/kiosk/kiosk_lock_state.h"
#include "modules/kiosk/numeric_select_pw_keypad_state.h"
#include "states/kiosk_model.h"
#include "states/kiosk_session_keeper.h"
#include "test_environment.h"
#include "wait_task.h"

#include <QTest>

// The kiosk session's PIN: kept beside the secrets once chosen, and read back at the next start
// so the machine opens as the kiosk.
class TestKioskSessionKeeper : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Four and twelve digits open the kiosk and three do not. A letter, an empty string and an
    // invalid QVariant do not open it either.
    void aKeptPinOpensTheKiosk_data()
    {
        QTest::addColumn<QVariant>("kept");
        QTest::addColumn<bool>("kioskOn");
        QTest::newRow("a PIN") << QVariant(QStringLiteral("2468")) << true;
        QTest::newRow("twelve digits") << QVariant(QStringLiteral("123456789012")) << true;
        // An invalid QVariant means nothing is written at all. This differs from the empty-string
        // row, which writes an empty value.
        QTest::newRow("nothing kept") << QVariant() << false;
        QTest::newRow("too short") << QVariant(QStringLiteral("246")) << false;
        QTest::newRow("not digits") << QVariant(QStringLiteral("24a8")) << false;
        QTest::newRow("empty") << QVariant(QString()) << false;
    }
    void aKeptPinOpensTheKiosk()
    {
        QFETCH(QVariant, kept);
        QFETCH(bool, kioskOn);
        TestEnvironment env;
        env.setupLocator();
        // Only valid rows write, so the "nothing kept" row starts with no pinKey entry. waitTask
        // blocks until the write finishes, so restore sees it.
        if (kept.isValid())
            waitTask(env.credentials().write(KioskSessionKeeper::pinKey, kept.toString()));
        KioskModel &kiosk = getIt<KioskModel>();
        KioskSessionKeeper keeper(kiosk, env.credentials());
        // restore's result, the model's enabled flag and its PIN must agree. On every rejected row
        // the PIN stays empty rather than taking the rejected value.
        QCOMPARE(waitTask(keeper.restore()), kioskOn);
        QCOMPARE(kiosk.enabled(), kioskOn);
        QCOMPARE(kiosk.pin(), kioskOn ? kept.toString() : QString());
    }

    // A PIN chosen on the settings' keypad replaces the kept one; leaving the kiosk keeps it.
    void aChosenPinIsKept()
    {
        TestEnvironment env;
        env.setupLocator();
        waitTask(env.credentials().write(KioskSessionKeeper::pinKey, QStringLiteral("2468")));
        KioskModel &kiosk = getIt<KioskModel>();
        KioskSessionKeeper keeper(kiosk, env.credentials());
        // Starts from a restored kiosk, so the keypad's PIN has a stored one to replace.
        QVERIFY(waitTask(keeper.restore()));

        KioskLockState lock;
        // The same six digits are entered and confirmed with OK in each of two rounds.
        for (int round = 0; round < 2; ++round) {
            for (const QChar digit : QStringLiteral("135790"))
                waitTask(lock.keypad()->onKey(QString(digit)));
            lock.keypad()->press(QStringLiteral("OK"));
        }
        // QTRY_COMPARE polls, because nothing here awaits the write that follows OK.
        QTRY_COMPARE(env.credentials().values().value(KioskSessionKeeper::pinKey), QStringLiteral("135790"));
        // Locking and then unlocking the kiosk must leave the stored PIN untouched.
        kiosk.setLocked(true);
        kiosk.setLocked(false);
        QCOMPARE(env.credentials().values().value(KioskSessionKeeper::pinKey), QStringLiteral("135790"));
    }
};

QTEST_MAIN(TestKioskSessionKeeper)
#include "tst_kiosk_session_keeper.moc"
