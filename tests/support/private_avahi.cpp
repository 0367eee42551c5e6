/*
 * Starts and stops the helper processes behind PrivateAvahi: a dbus-daemon with a generated
 * configuration, an avahi-daemon launched through unshare and a shell script, and one
 * avahi-publish per address or service record. Each start function writes its configuration into
 * the temporary folder, launches the process, then polls until the process proves ready, using
 * QTest::qWait so the event loop keeps running. Readiness means, in turn, that the bus socket file
 * exists, that the daemon answers GetState on that bus with 2, and that each publisher printed its
 * success line. Every child gets DBUS_SYSTEM_BUS_ADDRESS pointed at the private bus, so it
 * connects there instead of to the machine's system bus.
 */
#include "private_avahi.h"

#include "stop_process.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QFile>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTest>
#include <unistd.h>

namespace {
// Everyone may own and call anything: the bus serves one test.
const char *busConfig = R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path=%1</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_type="method_call"/>
    <allow send_type="signal"/>
    <allow send_type="method_return"/>
    <allow send_type="error"/>
    <allow receive_type="method_call"/>
    <allow receive_type="signal"/>
    <allow receive_type="method_return"/>
    <allow receive_type="error"/>
  </policy>
</busconfig>
)";

// No address or workstation records of its own: the services name hosts published apart.
const char *avahiConfig = R"([server]
host-name=quorvel-avahi-test
use-ipv4=yes
use-ipv6=yes
enable-dbus=yes
[wide-area]
enable-wide-area=no
[publish]
publish-hinfo=no
publish-workstation=no
)";

QString executable(const QString &name)
{
    // Looks only in these four folders, not in PATH; an empty result means the tool isn't
    // installed there.
    return QStandardPaths::findExecutable(name, {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin"), QStringLiteral("/usr/bin"), QStringLiteral("/bin")});
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // Fails when the file can't be opened or when fewer bytes are written than given.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}
} // namespace

PrivateAvahi::PrivateAvahi() = default;

PrivateAvahi::~PrivateAvahi()
{
    // Stops in reverse order of starting: publishers first, then the daemon they talk to, then the
    // bus both use.
    for (Publisher &publisher : _publishers)
        stopProcess(*publisher.process);
    stopProcess(_daemon);
    stopProcess(_bus);
}

QString PrivateAvahi::startBus()
{
    // A bus that is already running counts as success, which lets startDaemon call this after a
    // test has started the bus itself.
    if (_bus.state() == QProcess::Running)
        return {};
    const QString dbusDaemon = executable(QStringLiteral("dbus-daemon"));
    if (dbusDaemon.isEmpty())
        return QStringLiteral("no dbus-daemon (package dbus)");
    if (!_dir.isValid())
        return QStringLiteral("no temporary folder");
    const QString config = _dir.filePath(QStringLiteral("bus.conf"));
    // The %1 in the configuration becomes the socket path, the same one busAddress() names.
    if (!writeFile(config, QString::fromLatin1(busConfig).arg(_dir.filePath(QStringLiteral("bus.sock"))).toUtf8()))
        return QStringLiteral("cannot write the bus configuration");
    _bus.setProcessChannelMode(QProcess::MergedChannels);
    // --nofork keeps dbus-daemon as the child QProcess watches, so its state and exit reflect the
    // daemon itself.
    _bus.start(dbusDaemon, {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"), QStringLiteral("--nopidfile")});
    if (!_bus.waitForStarted())
        return QStringLiteral("dbus-daemon did not start: ") + _bus.errorString();
    const QDeadlineTimer deadline(10000);
    // The process starts before it listens, so the socket file appearing is taken as ready, within
    // 10 s. If the process exits while waiting, whatever it printed is returned.
    while (!QFile::exists(_dir.filePath(QStringLiteral("bus.sock")))) {
        if (deadline.hasExpired() || _bus.state() != QProcess::Running)
            return QStringLiteral("dbus-daemon is not listening: ") + QString::fromLocal8Bit(_bus.readAll());
        QTest::qWait(20);
    }
    return {};
}

QString PrivateAvahi::startDaemon()
{
    // The effective user id is checked before anything is started, since the namespace setup fails
    // without root.
    if (::geteuid() != 0)
        return QStringLiteral("avahi-daemon in a network namespace of its own needs root");
    const QString avahiDaemon = executable(QStringLiteral("avahi-daemon"));
    if (avahiDaemon.isEmpty() || executable(QStringLiteral("avahi-publish")).isEmpty())
        return QStringLiteral("no avahi-daemon or avahi-publish (packages avahi-daemon, avahi-utils)");
    const QString unshare = executable(QStringLiteral("unshare"));
    if (unshare.isEmpty() || executable(QStringLiteral("ip")).isEmpty())
        return QStringLiteral("no unshare or ip (packages util-linux, iproute2)");
    if (const QString failed = startBus(); !failed.isEmpty())
        return failed;
    const QString config = _dir.filePath(QStringLiteral("avahi-daemon.conf"));
    if (!writeFile(config, avahiConfig))
        return QStringLiteral("cannot write the Avahi configuration");

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Points avahi-daemon at the private bus instead of the system one.
    environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), busAddress());
    _daemon.setProcessEnvironment(environment);
    _daemon.setProcessChannelMode(QProcess::MergedChannels);
    // A /run of its own holds the daemon's pid file and socket; the process is avahi-daemon itself.
    const QString script = QStringLiteral("mount -t tmpfs tmpfs /run && mkdir -p /run/avahi-daemon && ip link set lo up && "
                                          "exec \"$0\" -f \"$1\" --no-drop-root --no-chroot --no-rlimits --no-proc-title");
    // --net and --mount give it the namespaces. sh receives avahiDaemon and config as $0 and $1,
    // which the script hands to exec.
    _daemon.start(unshare, {QStringLiteral("--net"), QStringLiteral("--mount"), QStringLiteral("sh"), QStringLiteral("-c"), script, avahiDaemon, config});
    if (!_daemon.waitForStarted())
        return QStringLiteral("unshare did not start: ") + _daemon.errorString();

    // Running once the daemon says so on the bus (AVAHI_SERVER_RUNNING).
    QDBusConnection bus = QDBusConnection::connectToBus(busAddress(), QStringLiteral("private-avahi-start"));
    // The named connection is dropped on every return path, so a later call can reuse the name.
    const auto disconnect = qScopeGuard([] { QDBusConnection::disconnectFromBus(QStringLiteral("private-avahi-start")); });
    const QDeadlineTimer deadline(15000);
    for (;;) {
        const QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.Avahi"), QStringLiteral("/"),
                                                                 QStringLiteral("org.freedesktop.Avahi.Server"), QStringLiteral("GetState"));
        // Each call waits at most 1 s. While the daemon hasn't registered on the bus yet, the
        // reply is an error and the loop tries again.
        const QDBusMessage reply = bus.call(call, QDBus::Block, 1000);
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() && reply.arguments().first().toInt() == 2)
            return {};
        if (_daemon.state() != QProcess::Running || deadline.hasExpired())
            return QStringLiteral("avahi-daemon did not start: ") + daemonLog().right(600);
        QTest::qWait(50);
    }
}

void PrivateAvahi::startPublisher(const QStringList &arguments)
{
    // The start isn't waited for here. A publisher that fails to start or exits is caught later by
    // waitUntilPublished, which finds it not running.
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), busAddress());
    process->setProcessEnvironment(environment);
    process->setProcessChannelMode(QProcess::MergedChannels);
    process->start(executable(QStringLiteral("avahi-publish")), arguments);
    _publishers.push_back(Publisher{std::move(process), arguments, {}});
}

void PrivateAvahi::publish(const QString &name, const QString &type, quint16 port, const QStringList &txt, const QString &host,
                           const QString &address)
{
    // The address record goes out once per host, so several services can share it.
    if (!_publishedHosts.contains(host)) {
        // -R: no reverse record, so several hosts may share an address.
        startPublisher({QStringLiteral("-a"), QStringLiteral("-R"), host, address});
        _publishedHosts.append(host);
    }
    // -s publishes a service and -H ties it to the host published above; each txt entry follows as
    // its own argument.
    startPublisher(QStringList{QStringLiteral("-s"), QStringLiteral("-H"), host, name, type, QString::number(port)} + txt);
}

QString PrivateAvahi::waitUntilPublished()
{
    // Each says so once its names are probed and announced.
    const QDeadlineTimer deadline(15000);
    // One deadline covers all publishers together, checked in order. The first one that exits or
    // runs out of time ends the wait, with its arguments and output.
    for (Publisher &publisher : _publishers) {
        while (!publisher.output.contains("Established under name")) {
            if (publisher.process->state() == QProcess::NotRunning || deadline.hasExpired())
                return QStringLiteral("avahi-publish %1: %2")
                    .arg(publisher.arguments.join(QLatin1Char(' ')), QString::fromLocal8Bit(publisher.output + publisher.process->readAll()));
            QTest::qWait(20);
            // Output accumulates across reads, so the success line is found even when it arrives
            // in pieces.
            publisher.output += publisher.process->readAll();
        }
    }
    return {};
}

QString PrivateAvahi::daemonLog()
{
    // readAll drains the merged output, so each call returns only what arrived since the previous
    // one.
    return QString::fromLocal8Bit(_daemon.readAll());
}
