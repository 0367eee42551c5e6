#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// The bundled reference server as a child process, on a free loopback port with fresh sample
// data in a temporary folder. Its CA is trusted process-wide once it has started.
class ReferenceServer
{
public:
    // The large sample event's size: small by default, the sample's full 20,000 for benchmarks.
    // extraArguments go to the server's command line after the ones above (`--quiet` for a
    // long run: the request log would pile up unread in this process).
    explicit ReferenceServer(int largeEventGuests = 200, QStringList extraArguments = {});
    ~ReferenceServer();

    // Starts the server and waits until it listens; false (with the reason in error()) otherwise.
    bool start();
    QString baseUrl() const { return _baseUrl; }
    QString caPath() const { return _caPath; }
    // The server's data folder (its SQLite database is quorvel-server.sqlite there).
    QString dataPath() const { return _data.path(); }
    // The child's process id, for a benchmark that freezes the server (SIGSTOP) to hold requests.
    qint64 processId() const { return _process.processId(); }
    QString error() const { return _error; }
    // Everything the server printed (its request log included).
    QString output();

private:
    QTemporaryDir _data;
    QProcess _process;
    QString _baseUrl;
    QString _caPath;
    QString _error;
    QByteArray _output;
    int _largeEventGuests;
    QStringList _extraArguments;
};
