#include "private_cups.h"
#include "stop_process.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTcpSocket>
#include <QTest>
#include <cups/cups.h>

namespace {
bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    // Truncates any older file; the file then gets owner read-write and read-only for everyone
    // else.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    file.write(content);
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    return true;
}
} // namespace

PrivateCups::PrivateCups()
{
    // Port 0 lets the system pick the port, which addQueue puts into each queue's device URI.
    _listener.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&_listener, &QTcpServer::newConnection, [this] {
        while (QTcpSocket *socket = _listener.nextPendingConnection()) {
            // One buffer per connection, shared by both handlers and freed in the disconnect
            // handler after its bytes are copied to _received.
            auto *buffer = new QByteArray;
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, buffer] { buffer->append(socket->readAll()); });
            QObject::connect(socket, &QTcpSocket::disconnected, socket, [this, socket, buffer] {
                // Picks up any bytes still unread at the close before the document is stored.
                buffer->append(socket->readAll());
                _received.append(*buffer);
                delete buffer;
                socket->deleteLater();
            });
        }
    });
}

PrivateCups::~PrivateCups()
{
    stop();
}

bool PrivateCups::start()
{
    const QString root = _dir.path();
    for (const char *sub : {"spool", "spool/tmp", "state", "cache", "log", "ppd", "ssl"})
        QDir().mkpath(root + QLatin1Char('/') + QLatin1String(sub));
    QFile::setPermissions(root, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup
                                    | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther);
    const QByteArray dir = root.toLocal8Bit();
    // cupsd.conf sets a single Listen on the socket in the folder, turns off browsing and the web
    // interface, and requires no authentication. It also keeps finished jobs, so lastJobAttributes
    // can still find them.
    const QByteArray conf = "Listen " + socketPath().toLocal8Bit() + "\n"
                            "LogLevel warn\n"
                            "Browsing No\n"
                            "WebInterface No\n"
                            "DefaultAuthType None\n"
                            "PreserveJobHistory Yes\n"
                            "JobRetryInterval 1\n"
                            "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                            "<Location /admin>\n  Order allow,deny\n  Allow all\n</Location>\n"
                            "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n";
    // cups-files.conf puts every path cupsd writes under the temporary folder; FileDevice Yes
    // allows file: device URIs.
    const QByteArray files = "FileDevice Yes\n"
                             "ServerRoot " + dir + "\n"
                             "RequestRoot " + dir + "/spool\n"
                             "TempDir " + dir + "/spool/tmp\n"
                             "StateDir " + dir + "/state\n"
                             "CacheDir " + dir + "/cache\n"
                             "ErrorLog " + dir + "/log/error_log\n"
                             "AccessLog " + dir + "/log/access_log\n"
                             "PageLog " + dir + "/log/page_log\n";
    if (!writeFile(root + QStringLiteral("/cupsd.conf"), conf) || !writeFile(root + QStringLiteral("/cups-files.conf"), files)) {
        _error = QStringLiteral("could not write the configuration");
        return false;
    }
    // libcups reads CUPS_SERVER, so CUPS_HTTP_DEFAULT in lastJobAttributes, and other libcups
    // calls in this process, reach this daemon.
    qputenv("CUPS_SERVER", socketPath().toLocal8Bit());
    _process.setProcessChannelMode(QProcess::MergedChannels);
    // -f keeps cupsd in the foreground as the QProcess child.
    _process.start(QStringLiteral("/usr/sbin/cupsd"),
                   {QStringLiteral("-f"), QStringLiteral("-c"), root + QStringLiteral("/cupsd.conf"), QStringLiteral("-s"),
                    root + QStringLiteral("/cups-files.conf")});
    if (!_process.waitForStarted()) {
        _error = QStringLiteral("cupsd did not start: ") + _process.errorString();
        return false;
    }
    QDeadlineTimer deadline(20000);
    // Polls every 20 ms for up to 20 s. An early exit is reported with the merged output and the
    // error log.
    while (!QFileInfo::exists(socketPath()) && !deadline.hasExpired()) {
        if (_process.state() != QProcess::Running) {
            _error = QStringLiteral("cupsd ended: ") + QString::fromLocal8Bit(_process.readAll()) + errorLog();
            return false;
        }
        QTest::qWait(20);
    }
    // Checked again because the loop also ends when the deadline passes.
    if (!QFileInfo::exists(socketPath())) {
        _error = QStringLiteral("cupsd did not open its socket: ") + errorLog();
        return false;
    }
    return true;
}

void PrivateCups::stop()
{
    // Does nothing once the daemon has stopped, so an explicit stop before the destructor is
    // harmless.
    if (_process.state() == QProcess::NotRunning)
        return;
    stopProcess(_process);
    // Removing the socket file keeps a later start() from taking a leftover file as proof that the
    // new daemon is ready.
    QFile::remove(socketPath());
}

bool PrivateCups::runAdmin(const QStringList &arguments)
{
    QProcess admin;
    admin.setProcessChannelMode(QProcess::MergedChannels);
    // -h aims lpadmin at the private daemon's socket rather than the machine's.
    admin.start(QStringLiteral("/usr/sbin/lpadmin"), QStringList{QStringLiteral("-h"), socketPath()} + arguments);
    // lpadmin talks to the daemon that this thread's event loop does not run; a blocking wait is fine.
    if (!admin.waitForFinished(30000) || admin.exitStatus() != QProcess::NormalExit || admin.exitCode() != 0) {
        // A timeout, a crash or a non-zero exit all land here, with the arguments and lpadmin's
        // output.
        _error = QStringLiteral("lpadmin %1: %2").arg(arguments.join(QLatin1Char(' ')), QString::fromLocal8Bit(admin.readAll()));
        return false;
    }
    return true;
}

bool PrivateCups::addQueue(const QString &name, const QString &description)
{
    // Every queue prints to the same listener, so _received gathers documents from all queues in
    // arrival order.
    const QString device = QStringLiteral("socket://127.0.0.1:%1").arg(_listener.serverPort());
    // -E enables the queue and lets it accept jobs; -m raw passes the document through unfiltered.
    QStringList arguments{QStringLiteral("-p"), name, QStringLiteral("-E"), QStringLiteral("-v"), device, QStringLiteral("-m"), QStringLiteral("raw")};
    if (!description.isEmpty())
        arguments << QStringLiteral("-D") << description;
    return runAdmin(arguments);
}

bool PrivateCups::removeQueue(const QString &name)
{
    return runAdmin({QStringLiteral("-x"), name});
}

bool PrivateCups::waitForDocuments(int count, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    // Returns true whenever count was reached, even late. With count 2 and three documents already
    // received, it returns at once.
    while (_received.size() < count && !deadline.hasExpired())
        QTest::qWait(20);
    return _received.size() >= count;
}

QHash<QString, QString> PrivateCups::lastJobAttributes(const QString &queue)
{
    QHash<QString, QString> result;
    cups_job_t *jobs = nullptr;
    // CUPS_WHICHJOBS_ALL includes finished jobs. The highest id is taken as the newest: ids 3, 7
    // and 5 give 7.
    const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queue.toUtf8().constData(), 0, CUPS_WHICHJOBS_ALL);
    int newest = 0;
    for (int i = 0; i < count; ++i)
        newest = qMax(newest, jobs[i].id);
    cupsFreeJobs(count, jobs);
    // No jobs, or a failed query returning 0 or less, leaves the result empty.
    if (newest == 0)
        return result;
    ipp_t *request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    // Get-Job-Attributes addresses the job by a job URI built from its id.
    const QByteArray uri = "ipp://localhost/jobs/" + QByteArray::number(newest);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri.constData());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    ipp_t *response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
    for (ipp_attribute_t *attribute = ippFirstAttribute(response); attribute; attribute = ippNextAttribute(response)) {
        // Unnamed attributes, the group separators, are skipped.
        if (!ippGetName(attribute))
            continue;
        char text[1024];
        // Each value is rendered as text, cut to fit the 1024-byte buffer.
        ippAttributeString(attribute, text, sizeof text);
        result.insert(QString::fromUtf8(ippGetName(attribute)), QString::fromUtf8(text));
    }
    ippDelete(response);
    return result;
}

QString PrivateCups::errorLog() const
{
    QFile file(_dir.path() + QStringLiteral("/log/error_log"));
    // A missing or unreadable log gives an empty string, so callers can append it unconditionally.
    return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()) : QString();
}
