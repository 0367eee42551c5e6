/*
 * Tests SettingsKeyValueStore: values read back after the store is destroyed and opened again,
 * integer reads of non-integer text, removal, the save that follows a write on a later event loop
 * turn, a damaged file kept aside, and a path that cannot be written. Each test creates a
 * TestEnvironment first, so a store built without a path lands under env.path(), as checked in the
 * round-trip test.
 */
#include "platform/settings_key_value_store.h"
#include "test_environment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

class TestKeyValueStore : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Each row is text an INI reader could take for something else: a list (commas), a variant
    // (leading @), escapes, or a number ("0042" read as a number would come back as 42).
    void valuesSurviveAReopen_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("url") << "https://app.quorvel.example/";
        QTest::newRow("json with commas and quotes") << R"({"A":{"B":"x, y"},"n":[1,2.0]})";
        QTest::newRow("looks like a list") << "a, b, c";
        QTest::newRow("leading at sign") << "@Variant(x)";
        QTest::newRow("non-ASCII") << "Grüße – 中文 – Українська";
        QTest::newRow("line breaks and backslashes") << "a\\nb\nc\\d";
        QTest::newRow("empty") << "";
        QTest::newRow("digits as text") << "0042";
    }
    void valuesSurviveAReopen()
    {
        QFETCH(QString, value);
        // Declared outside the inner scope so that both stores see the same folder.
        TestEnvironment env;
        {
            SettingsKeyValueStore store;
            QVERIFY(store.filePath().startsWith(env.path() + QStringLiteral("/xdg_config_home/quorvel-checkin/")));
            store.setString(QStringLiteral("translation_de"), value);
            store.setInt(QStringLiteral("expires_in"), 86400);
            store.setInt(QStringLiteral("expiration_date"), -1);
            // 1797170000123 is above the 32-bit maximum of 2147483647, so this checks that integer
            // values keep 64 bits.
            store.setInt(QStringLiteral("big"), 1797170000123);
            // A read right after the write sees it, before anything reached the disk.
            QCOMPARE(store.getString(QStringLiteral("translation_de")), value);
        }
        // The first store was destroyed at the closing brace, so this store sees only what that
        // one saved.
        SettingsKeyValueStore reopened;
        QCOMPARE(reopened.getString(QStringLiteral("translation_de")), value);
        QCOMPARE(reopened.getInt(QStringLiteral("expires_in")), 86400);
        QCOMPARE(reopened.getInt(QStringLiteral("expiration_date")), -1);
        QCOMPARE(reopened.getInt(QStringLiteral("big")), 1797170000123);
        // A missing key reads as an empty result, not as an empty string.
        QVERIFY(!reopened.getString(QStringLiteral("absent")));
    }

    void removeAndDamagedValues()
    {
        TestEnvironment env;
        SettingsKeyValueStore store;
        store.setString(QStringLiteral("expires_in"), QStringLiteral("soon"));
        // Not an integer: absent for an integer read, so the caller's default applies.
        QVERIFY(!store.getInt(QStringLiteral("expires_in")));
        QCOMPARE(store.getString(QStringLiteral("expires_in")), QStringLiteral("soon"));

        store.setString(QStringLiteral("locale"), QStringLiteral("de"));
        // Removing a key must also drop it from what is saved, not only from memory.
        store.remove(QStringLiteral("locale"));
        QVERIFY(!store.contains(QStringLiteral("locale")));
        // An explicit sync puts the removal on disk now, without waiting for the event loop, so
        // the reopened store below can be checked at once.
        QVERIFY(store.sync());
        SettingsKeyValueStore reopened;
        QVERIFY(!reopened.contains(QStringLiteral("locale")));
    }

    void writesTheFileOnTheNextEventLoopTurn()
    {
        TestEnvironment env;
        SettingsKeyValueStore store;
        store.setString(QStringLiteral("theme_mode"), QStringLiteral("ThemeMode.dark"));
        // sync() is never called; QTRY_VERIFY runs the event loop until the store's own delayed
        // save creates the file.
        QTRY_VERIFY(QFile::exists(store.filePath()));
        // Reading with plain QSettings in INI format shows the key is stored at the top level
        // under its own name.
        QSettings onDisk(store.filePath(), QSettings::IniFormat);
        QCOMPARE(onDisk.value(QStringLiteral("theme_mode")).toString(), QStringLiteral("ThemeMode.dark"));
    }

    // A damaged file is moved aside whole, not overwritten by the first save; the station starts
    // with empty settings and saves into a new file. A section header left open, as in a file cut
    // off mid-write, is what the INI reader refuses.
    void unreadableFileIsKeptAside()
    {
        TestEnvironment env;
        const QString path = SettingsKeyValueStore::defaultFilePath();
        QDir().mkpath(QFileInfo(path).absolutePath());
        // The "[Window" header has no closing bracket.
        const QByteArray damaged("[General]\ncurrent_domain=https://door.example/\n[Window\nwidth=1024\n");
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(damaged);
        }
        {
            SettingsKeyValueStore store;
            // None of the damaged file's keys are loaded, not even those before the broken header.
            QVERIFY(store.keys().isEmpty());
            store.setString(QStringLiteral("locale"), QStringLiteral("de"));
        }
        // Exactly one aside copy must exist, and its bytes must match what was written.
        const QStringList aside = QFileInfo(path).dir().entryList({QStringLiteral("settings.ini.unreadable-*")});
        QCOMPARE(aside.size(), 1);
        QFile kept(QFileInfo(path).dir().filePath(aside.first()));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), damaged);
        SettingsKeyValueStore reopened;
        // The new file holds only the key set after the damaged file was moved aside.
        QCOMPARE(reopened.keys(), QStringList{QStringLiteral("locale")});
    }

    void unwritableFileKeepsValuesInMemory()
    {
        TestEnvironment env;
        // A plain file where the folder should be: the settings file cannot be written, even by root.
        QFile blocker(env.path() + QStringLiteral("/blocked"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // "blocked" is a regular file, so the folder for settings.ini cannot be created.
        SettingsKeyValueStore store(env.path() + QStringLiteral("/blocked/settings.ini"));
        store.setString(QStringLiteral("locale"), QStringLiteral("fr"));
        // sync() reports the failed write, but the value can still be read from memory.
        QVERIFY(!store.sync());
        QCOMPARE(store.getString(QStringLiteral("locale")), QStringLiteral("fr"));
    }
};

QTEST_GUILESS_MAIN(TestKeyValueStore)
#include "tst_key_value_store.moc"
