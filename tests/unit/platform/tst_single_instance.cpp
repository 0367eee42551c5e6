#include "config/build_config.h"
#include "platform/single_instance.h"
#include "sanitizer_settings.h"
#include "stop_process.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

// The built station started more than once in a session of its own: a private bus daemon (no
// service activation, so nothing of the machine is started) and private home and XDG folders.
namespace {
const QString appId = QString::fromLatin1(BuildConfig::appId);
// A guard against a hanging process only; nothing here measures speed.
constexpr int patience = 60000;
// The first station never talks to anything outside the loopback network.
const QStringList firstStation = {QStringLiteral("--server"), QStringLiteral("https://127.0.0.1:9/")};

class PrivateSession
{
public:
    PrivateSession()
    {
        QDir(_dir.path()).mkpath(QStringLiteral("home/.config"));
        QDir(_dir.path()).mkpath(QStringLiteral("home/.local/share"));
        QDir(_dir.path()).mkpath(QStringLiteral("run"));
        QFile::setPermissions(path(QStringLiteral("run")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile config(path(QStringLiteral("bus.conf")));
        if (!config.open(QIODevice::WriteOnly))
            return;
        config.write(QStringLiteral("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                                    " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                                    "<busconfig><type>session</type><listen>unix:dir=%1</listen><auth>EXTERNAL</auth>\n"
                                    "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                                    "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n")
                         .arg(_dir.path())
                         .toUtf8());
        config.close();
        _daemon.start(QStringLiteral("dbus-daemon"),
                      {QStringLiteral("--config-file=") + config.fileName(), QStringLiteral("--nofork"), QStringLiteral("--print-address")});
        if (!_daemon.waitForStarted() || !QTest::qWaitFor([this] { return _daemon.canReadLine(); }, patience))
            return;
        _address = QString::fromUtf8(_daemon.readLine()).trimmed();
        _bus = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(_address, connectionName()));
    }
    ~PrivateSession()
    {
        _bus.reset();
        QDBusConnection::disconnectFromBus(connectionName());
        _daemon.kill();
        _daemon.waitForFinished();
    }

    bool isUp() const { return _bus && _bus->isConnected(); }
    QDBusConnection &bus() { return *_bus; }
    QString address() const { return _address; }
    QString path(const QString &relative) const { return QDir(_dir.path()).filePath(relative); }

    // Only what the station needs; nothing of the machine's session.
    QProcessEnvironment environment() const
    {
        QProcessEnvironment env;
        env.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH"));
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), _address);
        env.insert(QStringLiteral("HOME"), path(QStringLiteral("home")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), path(QStringLiteral("home/.config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), path(QStringLiteral("home/.local/share")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), path(QStringLiteral("run")));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("TZ"), QStringLiteral("Europe/Berlin"));
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        passSanitizerSettings(env);
        return env;
    }

    bool nameOwned() { return _bus->interface()->isServiceRegistered(appId); }

    QString storedServer() const
    {
        return QSettings(path(QStringLiteral("home/.config/quorvel-checkin/settings.ini")), QSettings::IniFormat)
            .value(QStringLiteral("current_domain"))
            .toString();
    }

    // Every log file of the session's stations, as one text.
    QString logs() const
    {
        const QDir dir(path(QStringLiteral("home/Documents/quorvel-checkin/logs")));
        QString text;
        for (const QString &name : dir.entryList(QDir::Files, QDir::Name)) {
            QFile file(dir.filePath(name));
            if (file.open(QIODevice::ReadOnly))
                text += QString::fromUtf8(file.readAll());
        }
        return text;
    }
    qsizetype logCount(const QString &text) const { return logs().count(text); }

private:
    QString connectionName() const { return QStringLiteral("test-") + _dir.path(); }

    QTemporaryDir _dir;
    QProcess _daemon;
    QString _address;
    std::unique_ptr<QDBusConnection> _bus;
};

// A station process of the session; ended when the test is done with it.
class Station
{
public:
    Station(const PrivateSession &session, const QStringList &arguments)
    {
        _process.setProcessEnvironment(session.environment());
        _process.start(QStringLiteral(QUORVEL_STATION_BIN), arguments);
    }
    ~Station() { stopProcess(_process); }

    bool isRunning() const { return _process.state() != QProcess::NotRunning; }
    // Waits with the event loop running, so the test's own bus objects keep answering.
    bool finish() { return QTest::qWaitFor([this] { return _process.state() == QProcess::NotRunning; }, patience); }
    int exitCode() const { return _process.exitStatus() == QProcess::NormalExit ? _process.exitCode() : -1; }
    QString errors() { return QString::fromUtf8(_process.readAllStandardError()); }

private:
    QProcess _process;
};

// Runs a start to its end: its exit code, -1 when it crashed, -2 when it did not end in time.
int runToEnd(const PrivateSession &session, const QStringList &arguments, QString *errors = nullptr)
{
    Station station(session, arguments);
    if (!station.finish())
        return -2;
    if (errors)
        *errors = station.errors();
    return station.exitCode();
}

const QString initLine = QStringLiteral("main(): Init Logger!");
const QString windowRequest = QStringLiteral("a second start asked for the window");
} // namespace

class TestSingleInstance : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void objectPathFollowsTheId()
    {
        QCOMPARE(SingleInstance::objectPath(QStringLiteral("example.quorvel.checkin")), QStringLiteral("/example/quorvel/checkin"));
        QCOMPARE(SingleInstance::objectPath(QStringLiteral("org.example.check-in")), QStringLiteral("/org/example/check_in"));
    }

    // A second start hands its server and its window request to the running station and ends
    // with success; it never becomes a station of its own (one logger started in the session).
    void secondStartHandsOver()
    {
        PrivateSession session;
        QVERIFY(session.isUp());
        Station first(session, firstStation);
        QTRY_VERIFY_WITH_TIMEOUT(session.nameOwned() || !first.isRunning(), patience);
        QVERIFY2(first.isRunning(), qPrintable(first.errors()));

        QString errors;
        QCOMPARE(runToEnd(session, {QStringLiteral("--server"), QStringLiteral("https://door.example/")}, &errors), 0);
        QTRY_COMPARE_WITH_TIMEOUT(session.storedServer(), QStringLiteral("https://door.example/"), patience);
        QTRY_VERIFY_WITH_TIMEOUT(session.logs().contains(QStringLiteral("server from a second start: https://door.example/")), patience);
        QTRY_COMPARE_WITH_TIMEOUT(session.logCount(windowRequest), 1, patience);

        QCOMPARE(runToEnd(session, {}, &errors), 0);
        QTRY_COMPARE_WITH_TIMEOUT(session.logCount(windowRequest), 2, patience);
        QCOMPARE(session.storedServer(), QStringLiteral("https://door.example/"));

        QVERIFY(first.isRunning());
        QCOMPARE(session.logCount(initLine), 1);
    }

    // Two starts at the same moment: exactly one owns the name and stays, the other hands over.
    void twoStartsAtOnceGiveOneStation()
    {
        PrivateSession session;
        QVERIFY(session.isUp());
        Station one(session, firstStation);
        Station two(session, firstStation);
        QTRY_VERIFY_WITH_TIMEOUT(session.nameOwned() && one.isRunning() != two.isRunning(), patience);
        Station &ended = one.isRunning() ? two : one;
        QCOMPARE(ended.exitCode(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(session.logCount(windowRequest), 1, patience);
        QCOMPARE(session.logCount(initLine), 1);
    }

    // The running station checks what arrives on the bus: anything but the server action with one
    // non-empty text is logged and changes nothing.
    void actionsAreChecked()
    {
        PrivateSession session;
        QVERIFY(session.isUp());
        Station first(session, firstStation);
        QTRY_VERIFY_WITH_TIMEOUT(session.nameOwned() || !first.isRunning(), patience);
        QVERIFY2(first.isRunning(), qPrintable(first.errors()));
        QTRY_COMPARE_WITH_TIMEOUT(session.storedServer(), QStringLiteral("https://127.0.0.1:9/"), patience);

        const auto action = [&](const QString &name, const QVariantList &parameter) {
            QDBusMessage call = QDBusMessage::createMethodCall(appId, SingleInstance::objectPath(appId), SingleInstance::interface,
                                                               QStringLiteral("ActivateAction"));
            call << name << QVariant(parameter) << QVariantMap();
            return session.bus().call(call, QDBus::Block, patience);
        };
        const struct
        {
            const char *what;
            QString name;
            QVariantList parameter;
        } refused[] = {
            {"no parameter", SingleInstance::serverAction, {}},
            {"a number", SingleInstance::serverAction, {42}},
            {"an empty text", SingleInstance::serverAction, {QString()}},
            {"blanks", SingleInstance::serverAction, {QStringLiteral("   ")}},
            {"two texts", SingleInstance::serverAction, {QStringLiteral("a.example"), QStringLiteral("b.example")}},
            {"a list of texts", SingleInstance::serverAction, {QStringList{QStringLiteral("a.example")}}},
            {"another action", QStringLiteral("quit"), {QStringLiteral("a.example")}},
        };
        for (const auto &row : refused) {
            const QDBusMessage reply = action(row.name, row.parameter);
            QVERIFY2(reply.type() == QDBusMessage::ReplyMessage, row.what);
        }
        QTRY_COMPARE_WITH_TIMEOUT(session.logCount(QStringLiteral("activateAction(): Error:")), qsizetype(std::size(refused)), patience);
        QCOMPARE(session.storedServer(), QStringLiteral("https://127.0.0.1:9/"));

        // The same way with a proper text stores it as --server would (cleaned).
        QCOMPARE(action(SingleInstance::serverAction, {QStringLiteral("door.example")}).type(), QDBusMessage::ReplyMessage);
        QTRY_COMPARE_WITH_TIMEOUT(session.storedServer(), QStringLiteral("https://door.example/"), patience);
        QVERIFY(first.isRunning());
    }

    // A name owner that does not serve the request: the second start says so on stderr and ends
    // with failure instead of opening a second station. A check run is no station: it ignores the
    // owner.
    void ownerWithoutAnswer_data()
    {
        QTest::addColumn<bool>("silent");
        QTest::addColumn<QString>("reason");
        QTest::newRow("no object at the path") << false << QStringLiteral("refused the request");
        QTest::newRow("takes calls, never answers") << true << QStringLiteral("did not answer within");
    }
    void ownerWithoutAnswer()
    {
        QFETCH(bool, silent);
        QFETCH(QString, reason);
        class Silent : public QDBusVirtualObject
        {
        public:
            bool handleMessage(const QDBusMessage &, const QDBusConnection &) override { return true; }
            QString introspect(const QString &) const override { return {}; }
        };
        PrivateSession session;
        QVERIFY(session.isUp());
        Silent swallower;
        if (silent)
            QVERIFY(session.bus().registerVirtualObject(SingleInstance::objectPath(appId), &swallower));
        QVERIFY(session.bus().registerService(appId));

        QString errors;
        const int exitCode = runToEnd(session, {QStringLiteral("--server"), QStringLiteral("https://door.example/")}, &errors);
        QVERIFY2(exitCode > 0, qPrintable(QString::number(exitCode) + QLatin1Char(' ') + errors));
        QVERIFY2(errors.contains(reason) && errors.contains(QStringLiteral("not starting a second station")),
                 qPrintable(errors));
        QCOMPARE(session.storedServer(), QString());
        QCOMPARE(session.logCount(initLine), 0);

        if (silent) {
            QCOMPARE(runToEnd(session, firstStation + QStringList{QStringLiteral("--self-test")}, &errors), 0);
            QCOMPARE(session.logCount(initLine), 1);
        }
    }

    // Without a session bus the station cannot see a second start; it runs anyway and says so
    // once in its log.
    void withoutSessionBus()
    {
        PrivateSession session;
        QProcessEnvironment env = session.environment();
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent/quorvel-no-bus"));
        QProcess station;
        station.setProcessEnvironment(env);
        station.start(QStringLiteral(QUORVEL_STATION_BIN), firstStation);
        QTRY_COMPARE_WITH_TIMEOUT(session.logCount(initLine), 1, patience);
        QTRY_COMPARE_WITH_TIMEOUT(session.logCount(QStringLiteral("a second start of the station cannot be detected")), 1, patience);
        QCOMPARE(station.state(), QProcess::Running);
        stopProcess(station);
    }
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_single_instance.moc"
