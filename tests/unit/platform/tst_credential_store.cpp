/*
 * Tests KeychainCredentialStore against a live session keyring, against no D-Bus session at all,
 * and against a private bus whose keyring services never reply. Each test builds a TestEnvironment
 * and afterwards scans its folder with anyFileContains, so a secret that reached the disk fails
 * the test. The store's coroutines are driven to completion synchronously through waitTask. Tests
 * that need a real keyring probe it first with REQUIRE_KEYRING. The two fallback tests skip unless
 * their environment variable is set, because each needs a process whose D-Bus setup is broken or
 * private.
 */
#include "memory_key_value_store.h"
#include "platform/keychain_credential_store.h"
#include "platform/settings_key_value_store.h"
#include "test_environment.h"

#include <QDBusConnection>
#include <QDBusVirtualObject>
#include <QDirIterator>
#include <QProcess>
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include "wait_task.h"

namespace {
QString uniqueService()
{
    // The process id makes the name differ between test processes running at once. Within one
    // process every call returns the same name, so all stores built in one test see the same
    // keyring entries.
    return QStringLiteral("quorvel-checkin-test-%1").arg(QCoreApplication::applicationPid());
}

// The real keyring must answer in CI; elsewhere a missing one only skips.
bool keyringAnswers(KeychainCredentialStore &store)
{
    // One read makes the store contact the keyring, and its value is discarded. isPersistent
    // afterwards is taken as the sign that the keyring answered.
    waitTask(store.read(QStringLiteral("probe")));
    return store.isPersistent();
}

// This has to be a macro because QFAIL and QSKIP return from the calling test slot. It expands to
// a bare if statement, so callers write it without a trailing semicolon.
#define REQUIRE_KEYRING(store)                                                                                       \
    if (!keyringAnswers(store)) {                                                                                    \
        if (qEnvironmentVariableIntValue("QUORVEL_REQUIRE_KEYRING"))                                                \
            QFAIL("no Secret Service answered although QUORVEL_REQUIRE_KEYRING is set");                           \
        QSKIP("no Secret Service in this session (scripts/test.sh starts one)");                                  \
    }

// Walks every regular file under root, including hidden files and subfolders, and looks for needle
// in the raw bytes. Files that cannot be opened are passed over rather than counted as matches.
bool anyFileContains(const QString &root, const QByteArray &needle)
{
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains(needle))
            return true;
    }
    return false;
}
} // namespace

class TestCredentialStore : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Checks a full round trip through the keyring. A non-ASCII value written by one store is read
    // by new store objects. An empty string is stored as a present value, and only remove makes a
    // read return nothing at all.
    void valuesLiveInTheKeyring()
    {
        TestEnvironment env;
        const QString service = uniqueService();
        KeychainCredentialStore store(service);
        REQUIRE_KEYRING(store)

        QVERIFY(!waitTask(store.read(QStringLiteral("access_token"))));
        waitTask(store.write(QStringLiteral("access_token"), QStringLiteral("token-ä-1")));

        // A second store has no memory of this run: the value comes from the keyring.
        KeychainCredentialStore fresh(service);
        // fresh has never cached anything, so this value can only have come back from the keyring.
        QCOMPARE(waitTask(fresh.read(QStringLiteral("access_token"))), QStringLiteral("token-ä-1"));
        waitTask(fresh.write(QStringLiteral("access_token"), QString()));
        // A present empty string compares equal to QString(), whereas a removed key yields
        // std::nullopt. Writing an empty value is therefore not the same as removing the key.
        QCOMPARE(waitTask(KeychainCredentialStore(service).read(QStringLiteral("access_token"))), QString());

        waitTask(fresh.remove(QStringLiteral("access_token")));
        QVERIFY(!waitTask(KeychainCredentialStore(service).read(QStringLiteral("access_token"))));
        QVERIFY(fresh.isPersistent());
        // A passing keyring test must also leave no plain copy of the secret in any file of the
        // test environment.
        QVERIFY(!anyFileContains(env.path(), "token-ä-1"));
    }

    // Reads of one key that overlap (the start reads the sign-in early, the server check again)
    // share one keyring answer; a value written while a read is on its way is newer than that
    // read's answer, and a removal likewise.
    void overlappingReadsShareOneAnswer()
    {
        TestEnvironment env;
        const QString service = uniqueService();
        const QString key = QStringLiteral("access_token");
        KeychainCredentialStore seed(service);
        REQUIRE_KEYRING(seed)
        waitTask(seed.write(key, QStringLiteral("stored")));

        KeychainCredentialStore store(service);
        QSignalSpy settled(&store, &KeychainCredentialStore::readSettled);
        // Both tasks are created before either one is awaited, so the two reads are in flight
        // together. readSettled firing only once below shows that they shared a single keyring
        // answer.
        QCoro::Task<std::optional<QString>> first = store.read(key);
        QCoro::Task<std::optional<QString>> second = store.read(key);
        // Awaiting the later read first still gives both tasks the same stored value.
        QCOMPARE(waitTask(std::move(second)), QStringLiteral("stored"));
        QCOMPARE(waitTask(std::move(first)), QStringLiteral("stored"));
        QCOMPARE(settled.count(), 1);

        KeychainCredentialStore writer(service);
        QCoro::Task<std::optional<QString>> reading = writer.read(key);
        // The write completes while reading is still pending. The read must then report the
        // written value rather than the older answer the keyring gave it.
        waitTask(writer.write(key, QStringLiteral("newer")));
        QCOMPARE(waitTask(std::move(reading)), QStringLiteral("newer"));

        KeychainCredentialStore remover(service);
        QCoro::Task<std::optional<QString>> stale = remover.read(key);
        waitTask(remover.remove(key));
        // The removal also overtakes the pending read, so the read reports absence even though the
        // key still held a value when it started.
        QCOMPARE(waitTask(std::move(stale)), std::optional<QString>());
    }

    // Tests moveSecretsFromSettings with two real secrets, one key that was never stored and one
    // non-secret setting. It returns how many values it moved, takes them out of the settings and
    // leaves other settings alone.
    void secretsMoveOutOfTheSettingsFile()
    {
        TestEnvironment env;
        const QString service = uniqueService();
        KeychainCredentialStore credentials(service);
        REQUIRE_KEYRING(credentials)
        QString settingsPath;
        {
            SettingsKeyValueStore settings;
            settingsPath = settings.filePath();
            settings.setString(QStringLiteral("access_token"), QStringLiteral("old-access"));
            settings.setString(QStringLiteral("refresh_token"), QStringLiteral("old-refresh"));
            settings.setInt(QStringLiteral("expires_in"), 86400);
            settings.sync();
        }
        SettingsKeyValueStore settings;
        const int moved = waitTask(moveSecretsFromSettings(
            settings, credentials, {QStringLiteral("access_token"), QStringLiteral("refresh_token"), QStringLiteral("absent")}));
        // Only two of the three keys existed in the settings. absent was never written, so it is
        // not counted.
        QCOMPARE(moved, 2);
        // sync must succeed so that the file on disk no longer holds the secrets when the scans
        // below run.
        QVERIFY(settings.sync());

        KeychainCredentialStore fresh(service);
        QCOMPARE(waitTask(fresh.read(QStringLiteral("access_token"))), QStringLiteral("old-access"));
        QCOMPARE(waitTask(fresh.read(QStringLiteral("refresh_token"))), QStringLiteral("old-refresh"));
        QVERIFY(!settings.contains(QStringLiteral("access_token")));
        // expires_in is not in the list of keys to move, so it keeps its value of 86400.
        QCOMPARE(settings.getInt(QStringLiteral("expires_in")), 86400);
        QVERIFY(!anyFileContains(env.path(), "old-access"));
        QVERIFY(!anyFileContains(env.path(), "old-refresh"));

        waitTask(fresh.remove(QStringLiteral("access_token")));
        // The keyring entries are removed here, and the settings already lost them in the first
        // move. The second move therefore finds nothing and returns 0.
        waitTask(fresh.remove(QStringLiteral("refresh_token")));
        // Nothing left to move the second time.
        QCOMPARE(waitTask(moveSecretsFromSettings(settings, credentials, {QStringLiteral("access_token")})), 0);
    }

    // Run by CTest with a D-Bus address that leads nowhere.
    void noKeyringFallsBackToMemory()
    {
        // Without the variable, a real keyring could answer, and every expectation below would
        // fail.
        if (!qEnvironmentVariableIntValue("QUORVEL_EXPECT_NO_KEYRING"))
            QSKIP("runs as its own CTest entry without a D-Bus session");
        TestEnvironment env;
        KeychainCredentialStore store(uniqueService());
        // The signal is declared on the CredentialStore base class, so the spy connects through
        // the base's member pointer.
        QSignalSpy unavailable(&store, &CredentialStore::persistenceUnavailable);

        waitTask(store.write(QStringLiteral("access_token"), QStringLiteral("memory-only-secret")));
        waitTask(store.write(QStringLiteral("refresh_token"), QStringLiteral("memory-only-refresh")));
        QVERIFY(!store.isPersistent());
        // There were two writes but only one notice, because the store reports missing persistence
        // once rather than once per call.
        QCOMPARE(unavailable.size(), 1);
        QCOMPARE(waitTask(store.read(QStringLiteral("access_token"))), QStringLiteral("memory-only-secret"));
        waitTask(store.remove(QStringLiteral("access_token")));
        QVERIFY(!waitTask(store.read(QStringLiteral("access_token"))));
        // Both fallback values share the prefix memory-only, so a single needle covers the two
        // secrets.
        QVERIFY(!anyFileContains(env.path(), "memory-only"));
        // The user's configuration folder in the home directory is scanned as well, because it
        // lies outside the test environment's folder.
        QVERIFY(!anyFileContains(QDir::homePath() + QStringLiteral("/.config"), "memory-only"));
    }

    // Run by CTest on its own: a keyring that takes every call and never answers (a locked
    // keyring whose password prompt nobody sees). The store gives up, says so once and keeps the
    // sign-in in memory, without writing it anywhere.
    void silentKeyringFallsBackToMemory()
    {
        if (!qEnvironmentVariableIntValue("QUORVEL_SILENT_KEYRING"))
            QSKIP("runs as its own CTest entry with a private, silent D-Bus session");
        // Swallows every call without a reply.
        class Silent : public QDBusVirtualObject
        {
        public:
            // Returning true claims every message as handled, so no reply and no error goes back.
            // The caller waits until its own time-out runs out.
            bool handleMessage(const QDBusMessage &, const QDBusConnection &) override { return true; }
            QString introspect(const QString &) const override { return {}; }
        };
        QProcess daemon;
        // Starts a private session bus. --nofork keeps the daemon a child of QProcess so kill ends
        // it, and --print-address makes it write its address as its first line of output.
        daemon.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address")});
        QVERIFY(daemon.waitForStarted());
        // Polls with event processing until the address line can be read, or until the default
        // QTRY time-out passes.
        QTRY_VERIFY(daemon.canReadLine());
        const QString address = QString::fromUtf8(daemon.readLine()).trimmed();
        // Exporting the address makes the store, which connects only later, use this private bus
        // instead of the login session's bus.
        qputenv("DBUS_SESSION_BUS_ADDRESS", address.toUtf8());
        QDBusConnection bus = QDBusConnection::connectToBus(address, QStringLiteral("silent-keyring"));
        QVERIFY(bus.isConnected());
        Silent silent;
        // With SubPath, calls to any object path below / are routed to silent, not just calls to /
        // itself.
        QVERIFY(bus.registerVirtualObject(QStringLiteral("/"), &silent, QDBusConnection::SubPath));
        // Owning the well-known keyring service names means the store's calls are delivered to
        // this connection and swallowed. Without them the calls would fail at once because no such
        // service exists.
        for (const char *name : {"org.freedesktop.secrets", "org.kde.kwalletd5", "org.kde.kwalletd6"})
            QVERIFY(bus.registerService(QString::fromLatin1(name)));

        TestEnvironment env;
        // The third argument is the store's wait for a keyring answer. The notice checked below
        // must quote the same 500 ms.
        KeychainCredentialStore store(uniqueService(), nullptr, std::chrono::milliseconds(500));
        QSignalSpy unavailable(&store, &CredentialStore::persistenceUnavailable);
        waitTask(store.write(QStringLiteral("access_token"), QStringLiteral("memory-only-secret")));
        QVERIFY(!store.isPersistent());
        QCOMPARE(unavailable.size(), 1);
        QVERIFY2(unavailable.at(0).at(0).toString().contains(QStringLiteral("no answer within 500 ms")),
                 qPrintable(unavailable.at(0).at(0).toString()));
        QCOMPARE(waitTask(store.read(QStringLiteral("access_token"))), QStringLiteral("memory-only-secret"));
        // A key that was never written reads as absent from memory. The notice count stays at 1
        // across these further reads.
        QVERIFY(!waitTask(store.read(QStringLiteral("refresh_token"))));
        QCOMPARE(unavailable.size(), 1);
        QVERIFY(!anyFileContains(env.path(), "memory-only"));
        // The named connection is dropped before the daemon is killed, and waitForFinished reaps
        // the process.
        QDBusConnection::disconnectFromBus(QStringLiteral("silent-keyring"));
        daemon.kill();
        daemon.waitForFinished();
    }
};

QTEST_GUILESS_MAIN(TestCredentialStore)
#include "tst_credential_store.moc"
