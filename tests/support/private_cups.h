#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QProcess>
#include <QString>
#include <QTcpServer>
#include <QTemporaryDir>

// A private CUPS daemon for printing tests: its own configuration, spool, log and state in a
// temporary folder, listening only on a local socket there (CUPS_SERVER points libcups and Qt at
// it). Queues are raw and send to a TCP listener inside the test, which keeps every document that
// arrives, byte for byte. libcups reads CUPS_SERVER once per thread, so one instance serves a
// whole test executable; stop() and start() again reuse the same socket.
class PrivateCups
{
public:
    PrivateCups();
    ~PrivateCups();

    bool start();
    void stop();
    bool isRunning() const { return _process.state() == QProcess::Running; }

    // A raw queue whose device is the listener; the description is what Qt shows as the name.
    bool addQueue(const QString &name, const QString &description = {});
    bool removeQueue(const QString &name);

    // Documents received by the listener, one per connection, in arrival order.
    const QList<QByteArray> &received() const { return _received; }
    // Lets go of the documents kept so far (a long run keeps only their count).
    void forgetReceived() { _forgotten += _received.size(); _received.clear(); }
    int receivedCount() const { return _forgotten + int(_received.size()); }
    // Waits (event loop running) until at least count documents have arrived.
    bool waitForDocuments(int count, int timeoutMs = 30000);

    // Every attribute of the newest job on the queue, as text, e.g. "orientation-requested" -> "4".
    QHash<QString, QString> lastJobAttributes(const QString &queue);

    QString socketPath() const { return _dir.path() + QStringLiteral("/cups.sock"); }
    QString error() const { return _error; }
    QString errorLog() const;

private:
    bool runAdmin(const QStringList &arguments);

    QTemporaryDir _dir;
    QProcess _process;
    QTcpServer _listener;
    QList<QByteArray> _received;
    int _forgotten = 0;
    QString _error;
};
