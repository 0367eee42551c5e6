/*
 * Runs the server binary as a child process on port 0 with the temporary data folder, then reads
 * its merged output until it reports its listening address and CA file. start() must succeed
 * before baseUrl(), caPath() or the certificate trust mean anything. On success the CA file is
 * added to the trusted roots. output() appends whatever the child printed since the last read, so
 * the buffer keeps the whole log.
 */
#include "reference_server.h"
#include "stop_process.h"

#include "platform/tls_trust.h"

#include <QDeadlineTimer>

ReferenceServer::ReferenceServer(int largeEventGuests, QStringList extraArguments)
    : _largeEventGuests(largeEventGuests)
    , _extraArguments(std::move(extraArguments))
{
}

ReferenceServer::~ReferenceServer()
{
    stopProcess(_process, 5000);
}

bool ReferenceServer::start()
{
    _process.setProgram(QStringLiteral(QUORVEL_SERVER_BIN));
    // Port 0 leaves the choice of port to the server, which is why the address has to be read back
    // from its output.
    _process.setArguments({QStringLiteral("--data"), _data.path(), QStringLiteral("--port"), QStringLiteral("0"),
                           QStringLiteral("--large-event-guests"), QString::number(_largeEventGuests)});
    _process.setArguments(_process.arguments() + _extraArguments);
    // Merged channels put the server's stdout and stderr into one stream, so the two lines are
    // found whichever channel prints them.
    _process.setProcessChannelMode(QProcess::MergedChannels);
    _process.start();
    if (!_process.waitForStarted(10000)) {
        _error = QStringLiteral("cannot start ") + _process.program() + QStringLiteral(": ") + _process.errorString();
        return false;
    }
    // One 60-second budget covers every read, and each wait gets only what remains of it, never
    // less than 1 ms.
    QDeadlineTimer deadline(60000);
    while (_baseUrl.isEmpty() && !deadline.hasExpired()) {
        if (!_process.waitForReadyRead(static_cast<int>(qMax<qint64>(1, deadline.remainingTime())))) {
            // A child that has exited ends the loop at once; a timeout with the child still
            // running just loops and checks the deadline again.
            if (_process.state() == QProcess::NotRunning)
                break;
            continue;
        }
        _output += _process.readAll();
        // Each pass re-splits everything received so far, so later matches overwrite earlier ones.
        for (const QByteArray &line : _output.split('\n')) {
            const QString text = QString::fromUtf8(line).trimmed();
            if (text.startsWith(QStringLiteral("CA: ")))
                _caPath = text.mid(4);
            else if (text.startsWith(QStringLiteral("Listening: ")))
                _baseUrl = text.mid(11).replace(QStringLiteral("localhost"), QStringLiteral("127.0.0.1"));
        }
    }
    // The loop stops as soon as the address is known, so the CA line must arrive before or
    // together with it.
    if (_baseUrl.isEmpty() || _caPath.isEmpty()) {
        _error = QStringLiteral("the server did not report its address: ") + QString::fromUtf8(_output);
        return false;
    }
    addTrustedRootCertificateFile(_caPath);
    return true;
}

QString ReferenceServer::output()
{
    _output += _process.readAll();
    return QString::fromUtf8(_output);
}
