/*
 * Starts the built station program as a child process in a throwaway home, with its own config,
 * data and runtime folders and a session bus address that leads nowhere. Each data row takes one
 * thing away from that machine, such as the display, the Wayland compositor, the GStreamer plugins
 * or a readable settings file. The process must then exit normally with the row's exit code, and
 * its merged output must contain the row's message. A failing start must print exactly one line
 * that begins with "quorvel-checkin: ". For the damaged settings row, the damaged file must also
 * turn up whole under a settings.ini.unreadable-* name.
 */
#include "sanitizer_settings.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// The built station started on a machine that lacks something: each start ends in one clear
// message and its fallback, never in a crash or a silent exit.
namespace {
// A guard against a hanging process only; nothing here measures speed.
constexpr int patience = 60000;
} // namespace

// One data-driven test: every row is one start of the program on a machine built only from the
// environment variables set below.
class TestStationStart : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Columns: machine picks how the environment is built, arguments go to the program, exitCode
    // is the exact status required, and message is a text the output must contain. Rows that lack
    // a display or have one that is gone expect 1, the unreadable CA file expects 2, and
    // --version, --help and every --self-test row expect 0, because the program must still start
    // and only report what is missing.
    void startsOnAPoorMachine_data()
    {
        QTest::addColumn<QString>("machine");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        // With "no display", none of DISPLAY, WAYLAND_DISPLAY or QT_QPA_PLATFORM is set, since the
        // environment below starts empty.
        QTest::newRow("no display") << "no display" << QStringList{} << 1 << "no display to show the window on";
        // The expected message names the display exactly as DISPLAY gives it, here :199.
        QTest::newRow("a display that is gone") << "display gone" << QStringList{} << 1 << "cannot open a window on this display (:199)";
        // The kiosk session's start when cage is not there (any more): one message, and systemd
        // starts the session again.
        QTest::newRow("a Wayland compositor that is gone") << "wayland gone" << QStringList{} << 1
                                                           << "cannot open a window on this display (wayland-gone)";
        // Version and help stay on the no-display machine, so both must answer without opening any
        // window system.
        QTest::newRow("version without a display") << "no display" << QStringList{QStringLiteral("--version")} << 0 << "quorvel-checkin ";
        QTest::newRow("help without a display") << "no display" << QStringList{QStringLiteral("--help")} << 0 << "--self-test";
        // Runs on the normal, offscreen machine, so the display cannot be the cause and the exit
        // code 2 belongs to the certificate file alone.
        QTest::newRow("unreadable extra CA file") << "normal" << QStringList{QStringLiteral("--extra-ca"), QStringLiteral("/nonexistent/ca.pem")}
                                                  << 2 << "Cannot read certificate file /nonexistent/ca.pem";
        // The plugin paths below point GStreamer at an empty folder, so the self-test must name
        // the missing element and still exit 0.
        QTest::newRow("no sound plugins") << "no sound plugins" << QStringList{QStringLiteral("--self-test")} << 0
                                          << "no sounds: GStreamer lacks uridecodebin";
        // The normal machine already has an unreachable session bus, which every row gets; the
        // self-test must say what that costs and still exit 0.
        QTest::newRow("no accessibility bus") << "normal" << QStringList{QStringLiteral("--self-test")} << 0
                                              << "so no screen reader can read the station";
        // The settings file written below cannot be parsed; the start must go on with empty
        // settings and exit 0.
        QTest::newRow("unreadable settings file") << "unreadable settings" << QStringList{QStringLiteral("--self-test")} << 0
                                                  << "starting with empty settings";
    }
    // Builds the row's machine in a fresh temporary folder, runs the program once, then checks
    // exit status, exit code, output and, for the damaged row, the file set aside.
    void startsOnAPoorMachine()
    {
        QFETCH(QString, machine);
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        // The temporary folder is removed when the function returns, so each row starts from an
        // empty home.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString home = dir.filePath(QStringLiteral("home"));
        const QString config = home + QStringLiteral("/.config");
        QVERIFY(QDir().mkpath(config + QStringLiteral("/quorvel-checkin")));
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("run"))));
        // Owner-only access, the mode the XDG base directory rules ask of XDG_RUNTIME_DIR.
        QFile::setPermissions(dir.filePath(QStringLiteral("run")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        // A default-built QProcessEnvironment is empty, so only the variables inserted here reach
        // the program and the test machine's own display and XDG paths cannot leak in.
        QProcessEnvironment env;
        env.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH"));
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
        env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.filePath(QStringLiteral("run")));
        // No session bus: nothing of the machine's session is touched.
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent/quorvel-no-bus"));
        // A fixed locale, so the program's text handling does not depend on the machine that runs
        // the test.
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        passSanitizerSettings(env);
        // Stays empty unless the settings file is damaged below; that emptiness decides whether
        // the set-aside file is checked after the run.
        QByteArray damaged;
        // "display gone" sets only DISPLAY, and "wayland gone" names a Wayland socket that does
        // not exist. Every machine other than "no display" gets the offscreen platform, so these
        // rows never need a real screen.
        if (machine == u"display gone") {
            env.insert(QStringLiteral("DISPLAY"), QStringLiteral(":199"));
        } else if (machine == u"wayland gone") {
            env.insert(QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("wayland-gone"));
            // Forcing the wayland platform makes Qt try the missing socket and fail, rather than
            // pick another platform plugin.
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
        } else if (machine != u"no display") {
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        }
        // Both GStreamer 1.0 plugin paths point at the same empty folder, and the registry cache
        // is moved into the temporary folder, so no registry of the test machine can list plugins.
        if (machine == u"no sound plugins") {
            QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("no-plugins"))));
            env.insert(QStringLiteral("GST_PLUGIN_SYSTEM_PATH_1_0"), dir.filePath(QStringLiteral("no-plugins")));
            env.insert(QStringLiteral("GST_PLUGIN_PATH_1_0"), dir.filePath(QStringLiteral("no-plugins")));
            env.insert(QStringLiteral("GST_REGISTRY_1_0"), dir.filePath(QStringLiteral("registry.bin")));
        }
        if (machine == u"unreadable settings") {
            // A section header left open, as in a file cut off mid-write.
            damaged = "[General]\ncurrent_domain=https://door.example/\n[Window\n";
            QFile file(config + QStringLiteral("/quorvel-checkin/settings.ini"));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(damaged);
        }

        QProcess station;
        station.setProcessEnvironment(env);
        // Merged channels put stderr and stdout into the one string that the message and the
        // prefix count are checked in.
        station.setProcessChannelMode(QProcess::MergedChannels);
        station.start(QStringLiteral(QUORVEL_STATION_BIN), arguments);
        // waitForFinished returns false if the program does not finish within the limit or cannot
        // be started, so a hang or a missing binary fails here.
        QVERIFY(station.waitForFinished(patience));
        const QString output = QString::fromUtf8(station.readAll());
        // A crash ends as CrashExit, so this rules out a start that dies on a signal, whatever the
        // exit code.
        QCOMPARE(station.exitStatus(), QProcess::NormalExit);
        // On a mismatch the whole output is printed with the failure.
        QVERIFY2(station.exitCode() == exitCode, qPrintable(output));
        QVERIFY2(output.contains(message), qPrintable(output));
        // A failing start must report exactly one prefixed line, for example "no display to show
        // the window on" and nothing more from the program itself.
        if (exitCode != 0)
            QCOMPARE(output.count(QStringLiteral("quorvel-checkin: ")), 1);

        // Only the damaged row writes bytes. Exactly one settings.ini.unreadable-* file must exist
        // and hold those bytes unchanged, so the damaged settings are kept and not overwritten.
        if (!damaged.isEmpty()) {
            const QDir folder(config + QStringLiteral("/quorvel-checkin"));
            const QStringList aside = folder.entryList({QStringLiteral("settings.ini.unreadable-*")});
            QCOMPARE(aside.size(), 1);
            QFile kept(folder.filePath(aside.first()));
            QVERIFY(kept.open(QIODevice::ReadOnly));
            QCOMPARE(kept.readAll(), damaged);
        }
    }
};

// The test itself needs no GUI; only the child process tries to open a window.
QTEST_GUILESS_MAIN(TestStationStart)
#include "tst_station_start.moc"
