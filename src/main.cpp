#include "di/locator.h"
#include "platform/desktop_platform.h"
#include "platform/exceptions.h"
#include "platform/tls_trust.h"
#include "quorvel_scanner.h"
#include "services/local/domain_service.h"
#include "services/local/logging_service.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFile>
#include <QQmlApplicationEngine>
#include <QQmlEngineExtensionPlugin>
#include <QQuickStyle>
#include <QTimer>
#include <cstdio>
#include <qcoro/qcorotask.h>

Q_IMPORT_QML_PLUGIN(QuorvelCheckinPlugin)

namespace {
struct Options
{
    QString server;
    QString extraCa;
    bool selfTest = false;
};

Options parseOptions(const QApplication &app)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Quorvel Check-in: the check-in station for event doors."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption server(QStringLiteral("server"), QStringLiteral("Use the server at this base address (stored)."),
                                    QStringLiteral("URL"));
    const QCommandLineOption extraCa(QStringLiteral("extra-ca"), QStringLiteral("Also trust the CA certificates in this PEM file."),
                                     QStringLiteral("FILE"));
    const QCommandLineOption selfTest(QStringLiteral("self-test"),
                                      QStringLiteral("Load the user interface once and exit non-zero on any QML error."));
    parser.addOptions({server, extraCa, selfTest});
    parser.process(app);
    return Options{parser.value(server), parser.value(extraCa), parser.isSet(selfTest)};
}

void fail(const QString &text)
{
    std::fprintf(stderr, "quorvel-checkin: %s\n", qPrintable(text));
}

// Asks the platform for portrait-up only. A desktop window has no orientation lock, so this
// completes at once.
QCoro::Task<void> allowPortraitOnly()
{
    co_return;
}

QStringList qmlProblems;

// Counts warnings from QML and JavaScript (a broken import, a binding to a missing property), not
// unrelated platform chatter.
void recordQmlProblem(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    const QLatin1String category(context.category ? context.category : "");
    const bool fromQml = category.startsWith(QLatin1String("qml")) || category.startsWith(QLatin1String("js"))
        || message.contains(QLatin1String(".qml"));
    if (type != QtDebugMsg && type != QtInfoMsg && fromQml)
        qmlProblems << message;
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

QCoro::Task<void> startUp(QQmlApplicationEngine &engine, Options options)
{
    LoggingService &logging = getIt<LoggingService>();
    logging.deleteOutdatedLogs();
    co_await logging.initLogger();
    logging.info(QuorvelScanner::tag, QStringLiteral("main(): Init Logger!"));

    if (!options.server.isEmpty()) {
        DomainService &domains = getIt<DomainService>();
        co_await domains.setDomain(domains.cleanInput(options.server));
    }

    co_await allowPortraitOnly();
    if (!QuorvelScanner::load(engine)) {
        logging.error(QuorvelScanner::tag, QStringLiteral("main(): Error: the user interface could not be loaded"));
        QCoreApplication::exit(1);
    }
}
} // namespace

int main(int argc, char *argv[])
{
    // 1. The user-interface binding.
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("quorvel-checkin"));
    QApplication::setApplicationDisplayName(QStringLiteral("Quorvel Check-in"));
    QApplication::setApplicationVersion(QStringLiteral(QUORVEL_VERSION));
    QQuickStyle::setStyle(QStringLiteral("Material"));
    const Options options = parseOptions(app);
    if (options.selfTest)
        qInstallMessageHandler(recordQmlProblem);

    // 2. The extra trusted root certificates, before any connection exists.
    try {
        QFile bundled(QStringLiteral(":/assets/certs/isrgrootx1.pem"));
        if (!bundled.open(QIODevice::ReadOnly))
            throw StationException(QStringLiteral("assets/certs/isrgrootx1.pem is missing from the build"));
        addTrustedRootCertificates(bundled.readAll(), QStringLiteral("assets/certs/isrgrootx1.pem"));
        if (!options.extraCa.isEmpty())
            addTrustedRootCertificateFile(options.extraCa);
    } catch (const QuorvelError &e) {
        fail(e.text());
        return 2;
    }

    // 3. The registry.
    setupDesktopPlatform();
    setupLocator();

    // 4.–6. Logging, then the user interface.
    QQmlApplicationEngine engine;
    if (options.selfTest) {
        QObject::connect(&engine, &QQmlApplicationEngine::warnings, [](const QList<QQmlError> &warnings) {
            for (const QQmlError &warning : warnings)
                qmlProblems << warning.toString();
        });
    }
    startUp(engine, options);

    if (options.selfTest) {
        QTimer::singleShot(1500, &app, [] {
            for (const QString &problem : std::as_const(qmlProblems))
                fail(QStringLiteral("self-test: ") + problem);
            QCoreApplication::exit(qmlProblems.isEmpty() ? 0 : 1);
        });
    }
    return app.exec();
}
