#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <vector>

// A system bus of its own for D-Bus tests (a private dbus-daemon with a system bus's
// configuration, listening on a socket in a temporary folder), optionally with a real Avahi
// daemon on it. The daemon runs in network and mount namespaces of its own where only the
// loopback interface is: what it announces resolves to 127.0.0.x, nothing reaches the machine's
// network, and its pid file does not meet the machine's. That needs root (for the namespaces),
// avahi-daemon, avahi-publish, unshare and ip; the start functions say what is missing instead.
class PrivateAvahi
{
public:
    PrivateAvahi();
    ~PrivateAvahi();

    // Each returns an empty text when it worked, otherwise the reason.
    QString startBus();
    QString startDaemon(); // starts the bus too
    // Announces a service of a host of its own with that address, as long as this object lives.
    // The announcements go out together: waitUntilPublished() waits for all.
    void publish(const QString &name, const QString &type, quint16 port, const QStringList &txt, const QString &host, const QString &address);
    QString waitUntilPublished();

    // Give it to QDBusConnection::connectToBus.
    QString busAddress() const { return QStringLiteral("unix:path=") + _dir.filePath(QStringLiteral("bus.sock")); }
    QString daemonLog();

private:
    void startPublisher(const QStringList &arguments);

    QTemporaryDir _dir;
    QProcess _bus;
    QProcess _daemon;
    struct Publisher
    {
        std::unique_ptr<QProcess> process;
        QStringList arguments;
        QByteArray output;
    };
    std::vector<Publisher> _publishers;
    QStringList _publishedHosts;
};
