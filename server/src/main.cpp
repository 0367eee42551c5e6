// quorvel-server: the reference guest-management server for the check-in station.
#include "guest_server.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTextStream>

#include <sys/resource.h>
#include <sys/socket.h>
#include <csignal>
#include <cerrno>
#include <memory>
#include <unistd.h>

namespace {

// SIGTERM (how a service manager stops the server) and SIGINT reach the event loop through a
// socket pair: writing a byte is all a signal handler may safely do.
int signalPipe[2] = {-1, -1};

// Runs in signal context, so its only work is one byte to the write end, which wakes the notifier
// that main sets up on signalPipe[0].
void onStopSignal(int)
{
    // write can change errno, and the code the signal interrupted may be about to read errno, so
    // it is restored before returning.
    const int saved = errno;
    const char byte = 1;
    // The result is ignored. The end is non-blocking, so with the buffer full the write fails
    // instead of blocking the handler, and the unread bytes already there still wake the loop.
    [[maybe_unused]] const auto written = ::write(signalPipe[1], &byte, 1);
    errno = saved;
}

// Creates the socket pair, then installs onStopSignal for SIGTERM and SIGINT. Returns false if the
// pair or either handler cannot be set up, and main then exits with 1. The pair must exist before
// the handler is installed, because the handler writes to signalPipe[1].
bool catchStopSignals()
{
    // Non-blocking for the handler's sake and for the draining read in main; close-on-exec keeps
    // both ends out of any program started by exec.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, signalPipe) != 0)
        return false;
    struct sigaction action = {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART makes system calls that the signal interrupts resume instead of failing with
    // EINTR.
    action.sa_flags = SA_RESTART;
    return ::sigaction(SIGTERM, &action, nullptr) == 0 && ::sigaction(SIGINT, &action, nullptr) == 0;
}

// Every connection is a file descriptor: the soft limit (often 1024) would stop accepting
// before the connection cap does. Raised to the hard limit; the cap stays below what is left.
int connectionsTheProcessCanHold(int wanted)
{
    constexpr rlim_t kReserved = 64; // database, certificates, the signal pair, the log
    rlimit limit{};
    // If the limit cannot be read, the requested cap is returned unchanged.
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return wanted;
    // An unprivileged process may raise its soft limit up to the hard one. The limit is read again
    // because setrlimit may have failed, and the check below must use what is really in force.
    if (limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &limit);
        ::getrlimit(RLIMIT_NOFILE, &limit);
    }
    // Example: soft and hard are both 1024 and wanted is 1024. Since 1024 < 1024 + 64, the result
    // is 1024 − 64 = 960. If the hard limit is 65536, the raised soft limit covers 1088, so 1024
    // comes back as is.
    if (limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur >= rlim_t(wanted) + kReserved)
        return wanted;
    // Never below 1: a soft limit at or under the reserve still yields one connection.
    return int(qMax<rlim_t>(1, limit.rlim_cur > kReserved ? limit.rlim_cur - kReserved : 1));
}

// The client secret, from the first of: --client-secret, --client-secret-file, the environment
// variable QUORVEL_CLIENT_SECRET, the build's default. A secret on the command line shows in
// every process list, so a file or the environment is the better place outside demos.
// False with a reason that never contains the secret.
bool readClientSecret(const QCommandLineParser &parser, const QCommandLineOption &secretOption,
                      const QCommandLineOption &fileOption, QByteArray *secret, QString *error)
{
    // Two explicit sources at once are refused rather than one being chosen silently.
    if (parser.isSet(secretOption) && parser.isSet(fileOption)) {
        *error = QStringLiteral("give the client secret with --client-secret or with --client-secret-file, not both");
        return false;
    }
    if (parser.isSet(secretOption)) {
        *secret = parser.value(secretOption).toUtf8();
    } else if (parser.isSet(fileOption)) {
        const QString path = parser.value(fileOption);
        QFile f(path);
        // The message names the path and the reason for the failure, never anything read from the
        // file.
        if (!f.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("cannot read the client secret file %1: %2").arg(path, f.errorString());
            return false;
        }
        constexpr qint64 kMaxSecretBytes = 64 * 1024;
        // Reading one byte past the cap tells a file of exactly 64 KiB, which is accepted, from a
        // larger one, which is refused, without reading the rest.
        QByteArray text = f.read(kMaxSecretBytes + 1);
        if (text.size() > kMaxSecretBytes) {
            *error = QStringLiteral("the client secret file %1 is too large").arg(path);
            return false;
        }
        // The line break an editor adds after the last line is not part of the secret.
        if (text.endsWith('\n'))
            text.chop(text.endsWith("\r\n") ? 2 : 1);
        *secret = text;
    } else if (qEnvironmentVariableIsSet("QUORVEL_CLIENT_SECRET")) {
        *secret = qgetenv("QUORVEL_CLIENT_SECRET");
    } else {
        // No source was given, so *secret keeps what the caller put there and the emptiness check
        // below does not apply.
        return true; // the build's default stays
    }
    // Reached for each of the three given sources. An empty value is refused, for example a file
    // that held only a line break before trimming.
    if (secret->isEmpty()) {
        *error = QStringLiteral("the client secret is empty");
        return false;
    }
    return true;
}

} // namespace

// Turns the options into a ServerConfig. It then either runs a one-shot task (print the CA path,
// back up, activate or deactivate a user) and exits, or it prepares and starts the server and runs
// the event loop until a stop signal. Exit code 2 means a bad option, 1 a failure at run time,
// otherwise 0 or the code from app.exec.
int main(int argc, char *argv[])
{
    // Documents are drawn with QPainter, which needs a GUI application but no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The platform variable must be set before this constructor loads a platform plugin. A
    // QT_QPA_PLATFORM value that is already set is kept.
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quorvel-server"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QUORVEL_SERVER_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Reference guest-management server for Quorvel Check-in"));
    parser.addHelpOption();
    parser.addVersionOption();
    // Options given a default value return that default from parser.value when absent, so the
    // numeric checks below always have text to parse.
    const QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("Port to listen on (default 8443)."),
                                        QStringLiteral("port"), QStringLiteral("8443"));
    const QCommandLineOption listenOption(QStringLiteral("listen"),
                                          QStringLiteral("Address to listen on (default 127.0.0.1)."),
                                          QStringLiteral("address"), QStringLiteral("127.0.0.1"));
    const QCommandLineOption dataOption(QStringLiteral("data"),
                                        QStringLiteral("Data directory: database, CA and certificate."),
                                        QStringLiteral("dir"));
    const QCommandLineOption resetOption(QStringLiteral("reset"), QStringLiteral("Recreate the sample data."));
    const QCommandLineOption lifetimeOption(QStringLiteral("token-lifetime"),
                                            QStringLiteral("Access token lifetime in seconds (default 86400)."),
                                            QStringLiteral("seconds"), QStringLiteral("86400"));
    const QCommandLineOption clientIdOption(QStringLiteral("client-id"), QStringLiteral("OAuth client id."),
                                            QStringLiteral("id"));
    const QCommandLineOption clientSecretOption(QStringLiteral("client-secret"),
                                                QStringLiteral("OAuth client secret (visible in process lists; "
                                                               "prefer --client-secret-file or QUORVEL_CLIENT_SECRET)."),
                                                QStringLiteral("secret"));
    const QCommandLineOption clientSecretFileOption(QStringLiteral("client-secret-file"),
                                                    QStringLiteral("File holding the OAuth client secret."),
                                                    QStringLiteral("path"));
    const QCommandLineOption idleOption(QStringLiteral("idle-timeout"),
                                        QStringLiteral("Seconds a connection may stay silent (default 30)."),
                                        QStringLiteral("seconds"), QStringLiteral("30"));
    const QCommandLineOption handshakeOption(QStringLiteral("handshake-timeout"),
                                             QStringLiteral("Seconds a TLS handshake may take (default 5)."),
                                             QStringLiteral("seconds"), QStringLiteral("5"));
    const QCommandLineOption headOption(QStringLiteral("head-timeout"),
                                        QStringLiteral("Seconds a request's head may take to arrive (default 10)."),
                                        QStringLiteral("seconds"), QStringLiteral("10"));
    const QCommandLineOption bodyGraceOption(QStringLiteral("body-grace"),
                                             QStringLiteral("Seconds a body may arrive at any rate (default 10)."),
                                             QStringLiteral("seconds"), QStringLiteral("10"));
    const QCommandLineOption bodyRateOption(QStringLiteral("body-min-rate"),
                                            QStringLiteral("Bytes per second a body must average after its grace "
                                                           "(default 1024)."),
                                            QStringLiteral("bytes"), QStringLiteral("1024"));
    const QCommandLineOption perAddressOption(QStringLiteral("max-connections-per-address"),
                                              QStringLiteral("Connections open at once from one address (default 64)."),
                                              QStringLiteral("count"), QStringLiteral("64"));
    const QCommandLineOption maxConnectionsOption(QStringLiteral("max-connections"),
                                                  QStringLiteral("Connections open at once in all (default 1024)."),
                                                  QStringLiteral("count"), QStringLiteral("1024"));
    const QCommandLineOption stopGraceOption(QStringLiteral("stop-grace"),
                                             QStringLiteral("Seconds requests under way get on SIGTERM (default 5)."),
                                             QStringLiteral("seconds"), QStringLiteral("5"));
    const QCommandLineOption largeOption(QStringLiteral("large-event-guests"),
                                         QStringLiteral("Guests of the large sample event (default 20000)."),
                                         QStringLiteral("count"), QStringLiteral("20000"));
    const QCommandLineOption printCaOption(QStringLiteral("print-ca-path"),
                                           QStringLiteral("Create the CA if needed, print its path and exit."));
    // Repeatable: parser.values below collects every occurrence in order.
    const QCommandLineOption hostNameOption(QStringLiteral("host-name"),
                                            QStringLiteral("A name stations reach the server by, besides localhost (repeatable); "
                                                           "the certificate carries it."),
                                            QStringLiteral("name"));
    const QCommandLineOption quietOption(QStringLiteral("quiet"), QStringLiteral("Do not log requests."));
    const QCommandLineOption backupOption(QStringLiteral("backup"),
                                          QStringLiteral("Copy the data to a file and exit; safe while a server runs "
                                                         "on the same data."),
                                          QStringLiteral("file"));
    const QCommandLineOption deactivateOption(QStringLiteral("deactivate"),
                                              QStringLiteral("Turn a user off (signs in no more, tokens stop "
                                                             "working) and exit."),
                                              QStringLiteral("email"));
    const QCommandLineOption activateOption(QStringLiteral("activate"), QStringLiteral("Turn a user on again and exit."),
                                            QStringLiteral("email"));
    parser.addOptions({portOption, listenOption, dataOption, resetOption, lifetimeOption, clientIdOption,
                       clientSecretOption, clientSecretFileOption, idleOption, handshakeOption, headOption,
                       bodyGraceOption, bodyRateOption, perAddressOption, maxConnectionsOption, stopGraceOption,
                       largeOption, printCaOption, hostNameOption, quietOption, backupOption, deactivateOption, activateOption});
    // process() answers --help and --version itself and ends the process on unknown options or
    // missing values, before any check below runs.
    parser.process(app);

    QTextStream err(stderr);
    ServerConfig config;
    bool ok = false;
    // Port 0 passes this check. The URL printed later uses the value that start() returns, not
    // config.port.
    const uint port = parser.value(portOption).toUInt(&ok);
    if (!ok || port > 65535) {
        err << "quorvel-server: --port needs a number from 0 to 65535" << Qt::endl;
        return 2;
    }
    config.port = quint16(port);
    // setAddress takes only a literal IPv4 or IPv6 address, so a host name such as localhost is
    // refused here.
    if (!config.address.setAddress(parser.value(listenOption))) {
        err << "quorvel-server: --listen needs an IP address" << Qt::endl;
        return 2;
    }
    config.tokenLifetimeSeconds = parser.value(lifetimeOption).toLongLong(&ok);
    // toLongLong clears ok for text that is not a number or is out of range. Zero and negative
    // values are then refused as well.
    if (!ok || config.tokenLifetimeSeconds < 1) {
        err << "quorvel-server: --token-lifetime needs a positive number of seconds" << Qt::endl;
        return 2;
    }
    config.largeEventGuests = parser.value(largeOption).toInt(&ok);
    // Zero is accepted, and then the large event gets no guests.
    if (!ok || config.largeEventGuests < 0) {
        err << "quorvel-server: --large-event-guests needs a number" << Qt::endl;
        return 2;
    }
    if (parser.isSet(clientIdOption))
        config.clientId = parser.value(clientIdOption).toUtf8();
    // A whole number from min to max, or false after telling which option is wrong.
    auto number = [&](const QCommandLineOption &option, int min, int max, const char *what, int *value) {
        // Example: --idle-timeout 0 parses but is below 1, so the lambda prints "--idle-timeout
        // needs a number of seconds from 1 to 86400" and main exits with 2.
        bool valid = false;
        *value = parser.value(option).toInt(&valid);
        if (valid && *value >= min && *value <= max)
            return true;
        err << "quorvel-server: --" << option.names().constFirst() << " needs a number of " << what << " from "
            << min << " to " << max << Qt::endl;
        return false;
    };
    constexpr int kDay = 24 * 60 * 60;
    int idleSeconds = 0, handshakeSeconds = 0, headSeconds = 0, graceSeconds = 0, bodyRate = 0, stopSeconds = 0;
    // The || chain stops at the first bad option, so at most one message is printed. Two of the
    // values go straight into config, the rest into locals converted below.
    if (!number(idleOption, 1, kDay, "seconds", &idleSeconds)
        || !number(handshakeOption, 1, kDay, "seconds", &handshakeSeconds)
        || !number(headOption, 1, kDay, "seconds", &headSeconds)
        || !number(bodyGraceOption, 1, kDay, "seconds", &graceSeconds)
        || !number(bodyRateOption, 0, 1 << 30, "bytes", &bodyRate)
        || !number(perAddressOption, 1, 1 << 20, "connections", &config.maxConnectionsPerAddress)
        || !number(maxConnectionsOption, 1, 1 << 20, "connections", &config.maxConnections)
        || !number(stopGraceOption, 0, 60 * 60, "seconds", &stopSeconds))
        return 2;
    // The upper limits keep these products within int: the largest, 86400 s, becomes 86,400,000
    // ms.
    config.idleTimeoutMs = idleSeconds * 1000;
    config.handshakeTimeoutMs = handshakeSeconds * 1000;
    config.headTimeoutMs = headSeconds * 1000;
    config.bodyGraceMs = graceSeconds * 1000;
    config.minBodyBytesPerSecond = bodyRate;
    // At most 3,600,000 ms. A value of 0 gives requests that are under way no extra time.
    config.stopGraceMs = stopSeconds * 1000;
    QString secretError;
    // Runs after the numeric checks, so a bad number exits before any secret file is opened.
    if (!readClientSecret(parser, clientSecretOption, clientSecretFileOption, &config.clientSecret, &secretError)) {
        err << "quorvel-server: " << secretError << Qt::endl;
        return 2;
    }
    // Names given with --host-name come first, and a specific listen address may be appended after
    // them.
    config.hostNames = parser.values(hostNameOption);
    // A station reaches a server listening on one outside address by that address.
    if (!config.address.isLoopback() && config.address != QHostAddress::Any && config.address != QHostAddress::AnyIPv4
        && config.address != QHostAddress::AnyIPv6)
        config.hostNames.append(config.address.toString());
    config.reset = parser.isSet(resetOption);
    config.quiet = parser.isSet(quietOption);
    // Made absolute so the printed path and the file paths built from it do not depend on the
    // working directory. Without --data, the writable application data location is used, which
    // depends on the application name set above.
    config.dataDir = parser.isSet(dataOption)
        ? QDir(parser.value(dataOption)).absolutePath()
        : QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);

    QTextStream out(stdout);
    // Creates the directory, then the certificates with the same host names the server would use.
    // Only the CA path is printed on stdout, and the process exits before any database work.
    if (parser.isSet(printCaOption)) {
        QDir().mkpath(config.dataDir);
        TlsFiles files;
        QString error;
        if (!ensureCertificates(config.dataDir, &files, &error, config.hostNames)) {
            err << "quorvel-server: " << error << Qt::endl;
            return 1;
        }
        out << files.caCert << Qt::endl;
        return 0;
    }

    // Work on the data of a server that may be running: a connection of its own beside it.
    if (parser.isSet(backupOption) || parser.isSet(deactivateOption) || parser.isSet(activateOption)) {
        // All three one-shot tasks use this file name inside the data directory.
        const QString path = QDir(config.dataDir).filePath(QStringLiteral("quorvel-server.sqlite"));
        // --backup wins when several of these options are given. The backup opens the database
        // read-only, while activation changes need write access.
        const bool backup = parser.isSet(backupOption);
        Database db;
        QString error;
        if (!db.open(path, &error, backup ? Database::Mode::ReadOnly : Database::Mode::ReadWrite)) {
            err << "quorvel-server: " << error << Qt::endl;
            return 1;
        }
        try {
            if (backup) {
                // A relative target is resolved against the working directory, not the data
                // directory.
                const QString target = QDir().absoluteFilePath(parser.value(backupOption));
                db.backupTo(target);
                out << "Backup: " << target << Qt::endl;
                return 0;
            }
            // Runs before the user lookup, only on the read-write path.
            db.createSchema();
            const bool activate = parser.isSet(activateOption);
            // When both --activate and --deactivate are given, --activate wins.
            const QString email = parser.value(activate ? activateOption : deactivateOption);
            // false means no user matched the given email; the exit code is then 1.
            if (!GuestServer::setUserActive(db, email, activate)) {
                err << "quorvel-server: no user " << email << Qt::endl;
                return 1;
            }
            return 0;
        } catch (const std::exception &e) {
            err << "quorvel-server: " << e.what() << Qt::endl;
            return 1;
        }
    }

    // Runs before the server is built, so a lowered cap is already in config when GuestServer
    // receives it.
    const int holdable = connectionsTheProcessCanHold(config.maxConnections);
    if (holdable < config.maxConnections) {
        err << "quorvel-server: the process may open too few files for " << config.maxConnections
            << " connections; at most " << holdable << " at once" << Qt::endl;
        // A warning, not an error: the server still starts, with the smaller cap.
        config.maxConnections = holdable;
    }
    // Before the data is prepared: a stop signal during that time waits for the event loop.
    if (!catchStopSignals()) {
        err << "quorvel-server: cannot catch SIGTERM" << Qt::endl;
        return 1;
    }
    // Kept in a unique_ptr so it can be destroyed explicitly after the loop returns, before the
    // final message, rather than at the end of scope.
    auto owned = std::make_unique<GuestServer>(config);
    GuestServer &server = *owned;
    QString error;
    if (!server.prepare(&error)) {
        err << "quorvel-server: " << error << Qt::endl;
        return 1;
    }
    // 0 means listening failed; any other value is the port that is actually open.
    const quint16 listening = server.start();
    if (listening == 0) {
        err << "quorvel-server: cannot listen on " << config.address.toString() << ':' << config.port << Qt::endl;
        return 1;
    }
    const QString host = config.address == QHostAddress::LocalHost ? QStringLiteral("localhost")
                                                                      : config.address.toString();
    out << "Data: " << config.dataDir << Qt::endl;
    out << "CA: " << server.tlsFiles().caCert << Qt::endl;
    out << "Listening: https://" << host << ':' << listening << '/' << Qt::endl;

    // Watches the read end of the pair that onStopSignal writes to.
    QSocketNotifier stopSignal(signalPipe[0], QSocketNotifier::Read);
    // The server is the context object, so the connection goes away when the server is destroyed.
    QObject::connect(&stopSignal, &QSocketNotifier::activated, &server, [&] {
        char bytes[16];
        // Drains every waiting byte, so several quick signals count as one wake-up and stale bytes
        // do not fire the notifier again. The read end is non-blocking, so the loop ends with -1
        // once the pair is empty.
        while (::read(signalPipe[0], bytes, sizeof bytes) > 0) {
        }
        out << "Stopping" << Qt::endl;
        // The quit is passed as the callback of stop, so the event loop keeps running until the
        // server reports that its stop is complete.
        server.stop([] { QCoreApplication::quit(); });
    });
    // QCoreApplication::quit() makes exec return 0.
    const int code = app.exec();
    // Closing the database lets SQLite remove its log; only then is the stop complete.
    owned.reset();
    // Printed only after owned.reset() has destroyed the server.
    out << "Stopped" << Qt::endl;
    return code;
}
