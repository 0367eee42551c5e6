#include "config/build_config.h"
#include "di/configured_label_printer_addresses.h"
#include "di/locator.h"
#include "modules/start/app_initializer_state.h"
#include "platform/accessibility_bus.h"
#include "platform/desktop_platform.h"
#include "platform/http_client.h"
#include "platform/settings_key_value_store.h"
#include "platform/single_instance.h"
#include "base/exceptions.h"
#include "platform/tls_trust.h"
#include "platform/web_engine_arguments.h"
#include "quorvel_scanner.h"
#include "services/local/domain_service.h"
#include "services/quorvel/auth_service.h"
#include "services/local/logging_service.h"
#include "states/kiosk_model.h"
#include "states/kiosk_session_keeper.h"
#include "platform/credential_store.h"
#include "theme/app_theme.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDirIterator>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QFile>
#include <QQmlApplicationEngine>
#include <QQmlEngineExtensionPlugin>
#include <QQuickStyle>
#include <QTimer>
#include <QIcon>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>
#include <unistd.h>
#include <qcoro/qcorotask.h>

Q_IMPORT_QML_PLUGIN(QuorvelCheckinPlugin)

namespace {
struct Options
{
    QString server;
    QString extraCa;
    bool selfTest = false;
    bool kioskSession = false;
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
    const QCommandLineOption kioskSession(QStringLiteral("kiosk-session"),
                                          QStringLiteral("Run as the kiosk session's only program: a kiosk PIN chosen here is kept with the "
                                                         "sign-in's secrets, and the next start opens the kiosk."));
    parser.addOptions({server, extraCa, selfTest, kioskSession});
    // What follows "--webEngineArgs" is for the web engine.
    QStringList arguments = app.arguments();
    const qsizetype engineArguments = arguments.indexOf(QStringLiteral("--webEngineArgs"));
    if (engineArguments >= 0)
        arguments = arguments.first(engineArguments);
    parser.process(arguments);
    return Options{parser.value(server), parser.value(extraCa), parser.isSet(selfTest), parser.isSet(kioskSession)};
}

void fail(const QString &text)
{
    std::fprintf(stderr, "quorvel-checkin: %s\n", qPrintable(text));
}

bool asksOnlyForText(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        if (argument == "-h" || argument == "--help" || argument == "--help-all" || argument == "-v"
            || argument == "--version" || argument == "-?")
            return true;
    }
    return false;
}

// Without a display Qt ends the process with its own platform-plugin error and a core dump.
// Say what is wrong instead; --help and --version need no display at all.
bool checkDisplay(int argc, char **argv)
{
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || !qEnvironmentVariableIsEmpty("DISPLAY")
        || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return true;
    if (asksOnlyForText(argc, argv)) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return true;
    }
    fail(QStringLiteral("no display to show the window on (neither DISPLAY nor WAYLAND_DISPLAY is set). Start it "
                        "in a desktop session, or with QT_QPA_PLATFORM=offscreen for --self-test."));
    return false;
}

QtMessageHandler qtDefaultHandler = nullptr;

// A display that is set but cannot be reached (an ended session, a remote X that went away)
// ends the same way inside Qt; turn that one fatal error into a message and an exit status.
void handleStartMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtFatalMsg && message.contains(QLatin1String("platform plugin"))) {
        fail(QStringLiteral("cannot open a window on this display (") + qEnvironmentVariable("DISPLAY")
             + qEnvironmentVariable("WAYLAND_DISPLAY") + QStringLiteral("): ") + message.section(QLatin1Char('\n'), 0, 0));
        std::_Exit(1);
    }
    qtDefaultHandler(type, context, message);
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

// Self-test: every QML page and control of the module is created once inside the root window, so
// a broken binding or import in a screen that is not on view at start is found too.
void createEveryComponent(QQmlApplicationEngine &engine)
{
    auto *window = engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(engine.rootObjects().first());
    QDirIterator files(QStringLiteral(":/QuorvelCheckin"), {QStringLiteral("*.qml")}, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        if (path.endsWith(QLatin1String("/Main.qml")))
            continue;
        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc") + path));
        QObject *object = component.beginCreate(engine.rootContext());
        if (!object) {
            for (const QQmlError &error : component.errors())
                qmlProblems << error.toString();
            continue;
        }
        if (auto *item = qobject_cast<QQuickItem *>(object); item && window)
            item->setParentItem(window->contentItem());
        component.completeCreate();
        QTimer::singleShot(0, object, [object] { object->deleteLater(); });
    }
}

// Stores the server's base address, as the login screen's server sheet does; a sign-in of another
// server is not carried over (AuthService::switchServer).
QCoro::Task<void> storeServer(QString url, bool whileRunning)
{
    co_await getIt<AuthService>().switchServer(url, whileRunning);
}

// A second start of the station hands its request to this one: the window comes to the front,
// and a server given to it is stored here.
void serveLaterStarts(SingleInstance &instance, QQmlApplicationEngine &engine)
{
    QObject::connect(&instance, &SingleInstance::activateRequested, &engine, [&engine](const QString &activationToken) {
        const QList<QObject *> roots = engine.rootObjects();
        if (auto *window = roots.isEmpty() ? nullptr : qobject_cast<QWindow *>(roots.first()))
            bringToFront(*window, activationToken);
    });
    QObject::connect(&instance, &SingleInstance::serverRequested, &engine, [](const QString &url) {
        getIt<LoggingService>().info(QuorvelScanner::tag, QStringLiteral("main(): server from a second start: ") + url);
        startDetached(QuorvelScanner::tag, QStringLiteral("storeServer"), storeServer(url, true));
    });
}

QCoro::Task<void> startUp(QQmlApplicationEngine &engine, Options options, QString unguarded, bool webSandboxOff)
{
    LoggingService &logging = getIt<LoggingService>();
    startDetached(QuorvelScanner::tag, QStringLiteral("deleteOutdatedLogs"), logging.deleteOutdatedLogs());
    co_await logging.initLogger();
    logging.info(QuorvelScanner::tag, QStringLiteral("main(): Init Logger!"));
    if (!unguarded.isEmpty())
        logging.error(QuorvelScanner::tag, QStringLiteral("main(): Error: ") + unguarded);
    if (webSandboxOff)
        logging.info(QuorvelScanner::tag, QStringLiteral("main(): running as root: the web engine runs without its sandbox (its own argument; programs the station opens keep theirs)"));
    else
        logging.info(QuorvelScanner::tag, QStringLiteral("main(): the web engine runs in its sandbox"));

    // A Wayland session whose compositor did not answer, or a machine without Qt's Wayland plugin
    // (qt6-wayland), still gets a window through XWayland where there is one: say which.
    const QString waylandDisplay = qEnvironmentVariable("WAYLAND_DISPLAY");
    if (!waylandDisplay.isEmpty() && QGuiApplication::platformName() == u"xcb")
        logging.error(QuorvelScanner::tag, QStringLiteral("main(): Error: a Wayland session (") + waylandDisplay
                          + QStringLiteral("), but the window runs on X11: the Wayland plugin (qt6-wayland) is missing or the compositor did not answer"));
    else
        logging.info(QuorvelScanner::tag, QStringLiteral("main(): window system: ") + QGuiApplication::platformName());

    // Screen readers: the station runs the same without them, and says so once.
    checkAccessibilityBus([service = &logging](const QString &problem) {
        if (problem.isEmpty())
            service->info(QuorvelScanner::tag, QStringLiteral("main(): the accessibility bus is there: screen readers can read the station"));
        else
            service->error(QuorvelScanner::tag, QStringLiteral("main(): Error: ") + problem);
    });

    if (!options.server.isEmpty())
        co_await storeServer(options.server, false);

    co_await allowPortraitOnly();
    if (options.kioskSession) {
        // Before the router exists: it opens the kiosk when the kiosk is on at its creation.
        auto *keeper = new KioskSessionKeeper(getIt<KioskModel>(), getIt<CredentialStore>(), &engine);
        co_await keeper->restore();
    }
    // The server answers while the window is built rather than after.
    AppInitializerState::beginFirstAttempt();
    if (!loadBundledFonts())
        logging.error(QuorvelScanner::tag, QStringLiteral("main(): Error: the bundled fonts could not be loaded"));
    if (!QuorvelScanner::load(engine)) {
        logging.error(QuorvelScanner::tag, QStringLiteral("main(): Error: the user interface could not be loaded"));
        if (!options.selfTest) {
            QCoreApplication::exit(1);
            co_return;
        }
        qmlProblems << QStringLiteral("Main.qml could not be loaded");
    }
    if (options.selfTest)
        createEveryComponent(engine);
}
} // namespace

int main(int argc, char *argv[])
{
    // 1. The user-interface binding.
    if (!checkDisplay(argc, argv))
        return 1;
    // The guest's web page runs in Qt WebEngine (loaded only when such a page opens), which shares
    // OpenGL contexts with the window; that must be set before the application exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    const bool webSandboxOff = geteuid() == 0;
    std::vector<char *> arguments = withWebEngineSandboxSwitch(argc, argv, webSandboxOff);
    int argumentCount = int(arguments.size()) - 1;
    qtDefaultHandler = qInstallMessageHandler(handleStartMessage);
    QApplication app(argumentCount, arguments.data());
    qInstallMessageHandler(qtDefaultHandler);
    QApplication::setApplicationName(QStringLiteral("quorvel-checkin"));
    // No display name: Qt would append it to every window title, and the title is already ours.
    QApplication::setDesktopFileName(QString::fromLatin1(BuildConfig::appId));
    QIcon icon;
    for (const int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/%1x%1/apps/example.quorvel.checkin.png").arg(size));
    QApplication::setWindowIcon(icon);
    QApplication::setApplicationVersion(QStringLiteral(QUORVEL_VERSION));
    QQuickStyle::setStyle(QStringLiteral("Material"));
    const Options options = parseOptions(app);
    if (options.selfTest)
        qInstallMessageHandler(recordQmlProblem);

    // One station per session: a later start hands its request to the running one and ends,
    // before it builds anything of its own. A check run is no station and leaves the name alone.
    SingleInstance instance(QString::fromLatin1(BuildConfig::appId));
    QString unguarded;
    if (!options.selfTest) {
        switch (instance.claim(options.server)) {
        case SingleInstance::Role::First:
            break;
        case SingleInstance::Role::HandedOver:
            return 0;
        case SingleInstance::Role::NoAnswer:
            fail(instance.problem() + QStringLiteral("; not starting a second station"));
            return 3;
        case SingleInstance::Role::Unguarded:
            unguarded = instance.problem();
            break;
        }
    }

    // 2. The extra trusted root certificates, before any connection exists.
    try {
        QFile bundled(QStringLiteral(":/assets/certs/isrgrootx1.pem"));
        if (!bundled.open(QIODevice::ReadOnly))
            throw StationException(QStringLiteral("assets/certs/isrgrootx1.pem is missing from the build"));
        // The system's roots load on a worker thread while the user interface is built; the
        // HTTP client waits for them before its first request.
        addTrustedRootCertificatesSoon(bundled.readAll(), QStringLiteral("assets/certs/isrgrootx1.pem"));
        if (!options.extraCa.isEmpty())
            addTrustedRootCertificateFileSoon(options.extraCa);
    } catch (const QuorvelError &e) {
        fail(e.text());
        // The worker must not outlive the application it reads Qt's TLS back end from.
        awaitTrustedRoots();
        return 2;
    }

    // 3. The registry.
    setupDesktopPlatform(configuredLabelPrinterAddresses);
    setupLocator();

    // 4.–6. Logging, then the user interface.
    // Ended before the registry's services (see below), so the screens go first.
    std::optional<QQmlApplicationEngine> engineSlot;
    QQmlApplicationEngine &engine = engineSlot.emplace();
    if (options.selfTest) {
        QObject::connect(&engine, &QQmlApplicationEngine::warnings, [](const QList<QQmlError> &warnings) {
            for (const QQmlError &warning : warnings)
                qmlProblems << warning.toString();
        });
    }
    serveLaterStarts(instance, engine);
    startDetached(QuorvelScanner::tag, QStringLiteral("main"), startUp(engine, options, unguarded, webSandboxOff), QStringLiteral("start-up failed"));

    if (options.selfTest) {
        QTimer::singleShot(1500, &app, [] {
            for (const QString &problem : std::as_const(qmlProblems))
                fail(QStringLiteral("self-test: ") + problem);
            QCoreApplication::exit(qmlProblems.isEmpty() ? 0 : 1);
        });
    }
    const int exitCode = app.exec();
    // The screens go, then whatever still waits for the server ends now, with the services
    // there to see it: no task is left suspended on a request when the process ends.
    engineSlot.reset();
    getIt<HttpClient>().cancelAll();
    // The settings file is written on the next turn of the event loop, which does not come after
    // the last one (the window's size and place are stored on quitting).
    if (auto *settings = dynamic_cast<SettingsKeyValueStore *>(&getIt<KeyValueStore>()))
        settings->sync();
    return exitCode;
}
