/*
 * Tests FileCredentialStore, which stores each key as a file of the same name inside one folder.
 * Each test builds that folder under a QTemporaryDir and shapes it with umask, chmod, chown or
 * symlinks. Results are inspected through modeOf and entries. The cases are a normal round trip
 * across new store objects, folders the store must refuse, and damaged value files. Refused
 * folders fall back to memory with one persistenceUnavailable notice. Damaged files read as absent
 * and are renamed with a .damaged- suffix while the store keeps persisting.
 */
#include "platform/file_credential_store.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include "wait_task.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
mode_t modeOf(const QString &path)
{
    // lstat does not follow links, so a link reports its own mode. A failed call returns 0, which
    // matches none of the expected modes. The mask 07777 drops the file-type bits, so 0700
    // compares as the plain permission value.
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return 0;
    return info.st_mode & 07777;
}

// QVERIFY here returns only from this helper. A failed open is recorded, but the calling test goes
// on.
void writeRaw(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QStringList entries(const QString &folder)
{
    // Lists every entry, including hidden ones and System entries such as dangling links, sorted
    // by name. Comparisons with fixed lists therefore do not depend on the filesystem's order.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System, QDir::Name);
}
} // namespace

// The folder store of the kiosk session: values survive a new store, only this user can reach
// them, and a folder or file it cannot trust costs the persistence or one value, never the start.
class TestFileCredentialStore : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void valuesSurviveInAPrivateFolder()
    {
        QTemporaryDir root;
        // The folder does not exist yet, nor does its parent: the store makes both, the folder
        // itself private whatever the umask.
        const QString folder = root.path() + QStringLiteral("/home/secrets");
        // With umask 0, a store that relied on the process umask would create an open folder. The
        // 0700 check below shows the store sets the mode itself; the old umask is restored once
        // the read has returned.
        const mode_t umaskBefore = ::umask(0);
        FileCredentialStore store(folder);
        QSignalSpy unavailable(&store, &CredentialStore::persistenceUnavailable);
        // By the time this read returns, the missing parent and the folder itself must exist,
        // because the mode check follows right after.
        QVERIFY(!waitTask(store.read(QStringLiteral("access_token"))));
        ::umask(umaskBefore);
        QCOMPARE(modeOf(folder), mode_t(0700));

        // The value holds a non-ASCII character and a newline. Both must come back exactly as
        // written.
        waitTask(store.write(QStringLiteral("access_token"), QStringLiteral("tök-1\nzwei")));
        waitTask(store.write(QStringLiteral("refresh_token"), QString()));
        // Value files are created owner read/write only, 0600, just as the folder is owner-only,
        // 0700.
        QCOMPARE(modeOf(folder + QStringLiteral("/access_token")), mode_t(0600));
        QCOMPARE(entries(folder), (QStringList{QStringLiteral("access_token"), QStringLiteral("refresh_token")}));

        // A new store (the next start) reads them back; an empty value is a value, not absent.
        FileCredentialStore next(folder);
        QCOMPARE(waitTask(next.read(QStringLiteral("access_token"))), QStringLiteral("tök-1\nzwei"));
        QCOMPARE(waitTask(next.read(QStringLiteral("refresh_token"))), QString());
        waitTask(next.write(QStringLiteral("access_token"), QStringLiteral("tök-2")));
        waitTask(next.remove(QStringLiteral("refresh_token")));
        // Removing a key that was never written is accepted without error and without any notice.
        waitTask(next.remove(QStringLiteral("never_written")));

        FileCredentialStore third(folder);
        QCOMPARE(waitTask(third.read(QStringLiteral("access_token"))), QStringLiteral("tök-2"));
        QVERIFY(!waitTask(third.read(QStringLiteral("refresh_token"))));
        QCOMPARE(entries(folder), QStringList{QStringLiteral("access_token")});
        QVERIFY(store.isPersistent() && next.isPersistent() && third.isPersistent());
        // The spy is attached to the first store only, and that store never reported a loss of
        // persistence.
        QCOMPARE(unavailable.count(), 0);

        // Names that are no key of ours never become paths.
        QVERIFY(!FileCredentialStore::isValidKey(QStringLiteral("../access_token")));
        QVERIFY(!FileCredentialStore::isValidKey(QStringLiteral(".hidden")));
        QVERIFY(!FileCredentialStore::isValidKey(QString()));
        // The write with an invalid key is dropped. Seen from the folder, ../escape would resolve
        // to home/escape, which must not exist afterwards.
        waitTask(third.write(QStringLiteral("../escape"), QStringLiteral("x")));
        QVERIFY(!QFile::exists(root.path() + QStringLiteral("/home/escape")));
    }

    // A folder the store cannot trust is not used: memory for the run, one notice, nothing
    // written there.
    void untrustedFolderFallsBackToMemory_data()
    {
        QTest::addColumn<QString>("setup");
        // Rows that start with 0 are octal modes applied with chmod. Each of these three grants
        // the group or others at least one bit, with 0701 granting others execute only.
        QTest::newRow("readable by the group") << "0750";
        QTest::newRow("open to everybody") << "0755";
        QTest::newRow("others may pass") << "0701";
        QTest::newRow("a file, not a folder") << "file";
        QTest::newRow("a link to a private folder") << "link";
        QTest::newRow("a relative path") << "relative";
        QTest::newRow("another user's") << "foreign";
    }
    void untrustedFolderFallsBackToMemory()
    {
        QFETCH(QString, setup);
        QTemporaryDir root;
        QString folder = root.path() + QStringLiteral("/secrets");
        // The row text is parsed in base 8, so "0750" becomes mode 0750.
        if (setup.startsWith(QLatin1Char('0'))) {
            QVERIFY(QDir().mkpath(folder));
            QVERIFY(::chmod(QFile::encodeName(folder).constData(), mode_t(setup.toUInt(nullptr, 8))) == 0);
        } else if (setup == u"file") {
            writeRaw(folder, "x");
        } else if (setup == u"link") {
            const QString target = root.path() + QStringLiteral("/target");
            QVERIFY(QDir().mkpath(target));
            QVERIFY(::chmod(QFile::encodeName(target).constData(), 0700) == 0);
            // folder is a symlink to a properly private target. The store must still refuse it,
            // and the final check proves nothing was written into the target.
            QVERIFY(QFile::link(target, folder));
        } else if (setup == u"relative") {
            // A relative path is refused as it stands; nothing is created for this row.
            folder = QStringLiteral("secrets");
        } else if (setup == u"foreign") {
            // Only root can hand a folder to another user with chown, so without root this row is
            // skipped.
            if (::geteuid() != 0)
                QSKIP("only root can give a folder to another user");
            const passwd *nobody = ::getpwnam("nobody");
            QVERIFY(nobody);
            QVERIFY(QDir().mkpath(folder));
            QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0700) == 0);
            QVERIFY(::chown(QFile::encodeName(folder).constData(), nobody->pw_uid, nobody->pw_gid) == 0);
        }

        FileCredentialStore store(folder);
        QSignalSpy unavailable(&store, &CredentialStore::persistenceUnavailable);
        QVERIFY(!waitTask(store.read(QStringLiteral("access_token"))));
        waitTask(store.write(QStringLiteral("access_token"), QStringLiteral("secret-1")));
        waitTask(store.write(QStringLiteral("refresh_token"), QStringLiteral("secret-2")));
        QVERIFY(!store.isPersistent());
        // Two writes and several reads still produce exactly one notice.
        QCOMPARE(unavailable.count(), 1);
        // The run goes on with the values in memory ...
        QCOMPARE(waitTask(store.read(QStringLiteral("access_token"))), QStringLiteral("secret-1"));
        // ... and none reached the folder.
        if (QFileInfo(folder).isDir())
            QVERIFY(entries(folder).isEmpty());
        QVERIFY(!QFile::exists(root.path() + QStringLiteral("/target/access_token")));
    }

    // A stored value that cannot be read back counts as absent (sign in again), is moved aside
    // for an administrator, and the store keeps working.
    void damagedValueIsMovedAside_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::newRow("not UTF-8") << "bytes";
        QTest::newRow("far too large") << "large";
        QTest::newRow("a folder in its place") << "folder";
        QTest::newRow("a link in its place") << "link";
        QTest::newRow("unreadable") << "unreadable";
    }
    void damagedValueIsMovedAside()
    {
        QFETCH(QString, damage);
        QTemporaryDir root;
        const QString folder = root.path() + QStringLiteral("/secrets");
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0700) == 0);
        const QString path = folder + QStringLiteral("/access_token");
        if (damage == u"bytes") {
            // The length is given explicitly so that exactly these seven bytes are written.
            writeRaw(path, QByteArray("tok\xff\xfe-1", 7));
        } else if (damage == u"large") {
            // 1024 * 1024 = 1048576 bytes, which the test expects to be over the store's size
            // limit for a value.
            writeRaw(path, QByteArray(1024 * 1024, 'a'));
        } else if (damage == u"folder") {
            // Creates a directory where the value file belongs.
            QVERIFY(QDir().mkpath(path));
        } else if (damage == u"link") {
            writeRaw(root.path() + QStringLiteral("/elsewhere"), "planted");
            // The value path becomes a link to a file outside the folder. The final check proves
            // that the store moved the link itself and left the file it points to intact.
            QVERIFY(QFile::link(root.path() + QStringLiteral("/elsewhere"), path));
        } else if (damage == u"unreadable") {
            // Mode 0 does not stop root from reading, so this row would not be damaged when run as
            // root.
            if (::geteuid() == 0)
                QSKIP("root reads any file");
            writeRaw(path, "tok-1");
            QVERIFY(::chmod(QFile::encodeName(path).constData(), 0) == 0);
        }

        FileCredentialStore store(folder);
        QSignalSpy unavailable(&store, &CredentialStore::persistenceUnavailable);
        QVERIFY(!waitTask(store.read(QStringLiteral("access_token"))));
        // exists follows links, so isSymLink is checked as well to rule out a dangling link left
        // behind.
        QVERIFY(!QFileInfo::exists(path) && !QFileInfo(path).isSymLink());
        const QStringList aside = entries(folder);
        // Exactly one entry remains: the damaged entry under its new name. The part after the
        // prefix is not checked.
        QCOMPARE(aside.size(), 1);
        QVERIFY2(aside.first().startsWith(QStringLiteral("access_token.damaged-")), qPrintable(aside.first()));

        waitTask(store.write(QStringLiteral("access_token"), QStringLiteral("fresh")));
        QVERIFY(store.isPersistent());
        QCOMPARE(unavailable.count(), 0);
        // A store built afresh reads the new value, so the damaged entry no longer gets in the
        // way.
        QCOMPARE(waitTask(FileCredentialStore(folder).read(QStringLiteral("access_token"))), QStringLiteral("fresh"));
        if (damage == u"link")
            QCOMPARE(QFile(root.path() + QStringLiteral("/elsewhere")).size(), qint64(7));
    }
};

QTEST_GUILESS_MAIN(TestFileCredentialStore)
#include "tst_file_credential_store.moc"
