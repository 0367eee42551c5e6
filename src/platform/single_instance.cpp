/*
 * Keeps one station per session through a D-Bus well-known name equal to the application id.
 * claim() exports this object with its adaptor at the derived path, then requests the name without
 * queueing or replacement. When the name is taken, it withdraws the export, and handOver() calls
 * the owner's ActivateAction and Activate under one shared deadline. On the owning side,
 * FreedesktopApplicationAdaptor forwards incoming calls to activate() and activateAction(), which
 * check them and emit signals.
 */
#include "single_instance.h"

#include "platform/log_sink.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QWindow>

namespace {
const PlatformLog &instanceLog()
{
    static const PlatformLog instance(QStringLiteral("SingleInstance"));
    return instance;
}

// Items of an "av" may arrive still wrapped, depending on how the caller built them.
QVariant unwrapped(const QVariant &value)
{
    if (value.metaType() == QMetaType::fromType<QDBusVariant>())
        return value.value<QDBusVariant>().variant();
    return value;
}

QString platformText(const QVariantMap &platformData, const QString &key)
{
    const QVariant value = unwrapped(platformData.value(key));
    // Any other type, or a missing key, yields an empty text, which activateRequested passes on as
    // no token.
    return value.metaType() == QMetaType::fromType<QString>() ? value.toString() : QString();
}

// What the starting process can pass on so the desktop lets the running one take the focus.
QVariantMap ownPlatformData()
{
    QVariantMap data;
    // Only variables that are set and non-empty go into the map, so it may be empty.
    if (const QString id = qEnvironmentVariable("DESKTOP_STARTUP_ID"); !id.isEmpty())
        data.insert(QStringLiteral("desktop-startup-id"), id);
    if (const QString token = qEnvironmentVariable("XDG_ACTIVATION_TOKEN"); !token.isEmpty())
        data.insert(QStringLiteral("activation-token"), token);
    return data;
}
} // namespace

SingleInstance::SingleInstance(QString appId, QObject *parent)
    : QObject(parent)
    , _appId(std::move(appId))
{
    // The adaptor becomes a child of this object and goes on the bus with it through
    // ExportAdaptors in claim().
    new FreedesktopApplicationAdaptor(this);
}

SingleInstance::~SingleInstance()
{
    if (_exported)
        QDBusConnection::sessionBus().unregisterObject(objectPath(_appId));
}

QString SingleInstance::objectPath(const QString &appId)
{
    QString path = QLatin1Char('/') + appId;
    // For example, "a.b-c" becomes "/a/b_c".
    path.replace(QLatin1Char('.'), QLatin1Char('/'));
    path.replace(QLatin1Char('-'), QLatin1Char('_'));
    return path;
}

SingleInstance::Role SingleInstance::claim(const QString &server, std::chrono::milliseconds timeout)
{
    _problem.clear();
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        _problem = QStringLiteral("no D-Bus session bus (") + bus.lastError().message()
            + QStringLiteral("), so a second start of the station cannot be detected");
        return Role::Unguarded;
    }
    const QString path = objectPath(_appId);
    // A repeated claim after a successful export skips registering the path a second time.
    if (!_exported && !bus.registerObject(path, this, QDBusConnection::ExportAdaptors)) {
        _problem = QStringLiteral("cannot export ") + path + QStringLiteral(" on the session bus, so a second start of the station cannot be detected");
        return Role::Unguarded;
    }
    _exported = true;
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply = bus.interface()->registerService(
        _appId, QDBusConnectionInterface::DontQueueService, QDBusConnectionInterface::DontAllowReplacement);
    // Any other answer, such as ServiceNotRegistered when another process holds the name, means
    // this process is not the owner.
    if (reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered)
        return Role::First;
    // From here on, the process is not the owner, so its object is taken off the bus on every
    // remaining path.
    bus.unregisterObject(path);
    _exported = false;
    if (!reply.isValid()) {
        _problem = QStringLiteral("the session bus refused the name ") + _appId + QStringLiteral(" (") + reply.error().message()
            + QStringLiteral("), so a second start of the station cannot be detected");
        return Role::Unguarded;
    }
    return handOver(server, timeout);
}

SingleInstance::Role SingleInstance::handOver(const QString &server, std::chrono::milliseconds timeout)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    // One deadline covers both calls: with a 5 s timeout, if ActivateAction takes 3 s, Activate
    // gets the remaining 2 s.
    const QDeadlineTimer deadline(timeout);
    const QVariantMap platformData = ownPlatformData();
    const auto send = [&](QDBusMessage call) {
        // Clamped to at least 1 ms, so an expired deadline still gives the call a positive timeout
        // rather than 0.
        const int left = int(std::max<qint64>(1, deadline.remainingTime()));
        const QDBusMessage answer = bus.call(call, QDBus::Block, left);
        if (answer.type() != QDBusMessage::ErrorMessage)
            return true;
        // A NoReply error or a spent deadline is reported as a timeout; any other error is
        // reported as a refusal, quoting the owner's error name and message.
        if (answer.errorName() == QDBusError::errorString(QDBusError::NoReply) || deadline.hasExpired())
            _problem = QStringLiteral("a station is already running (it owns %1) but did not answer within %2 s")
                           .arg(_appId)
                           .arg(double(timeout.count()) / 1000.0);
        else
            _problem = QStringLiteral("a station is already running (it owns %1) but refused the request (%2: %3)")
                           .arg(_appId, answer.errorName(), answer.errorMessage());
        return false;
    };
    const QString path = objectPath(_appId);
    // The server action is sent before Activate, and if it fails, Activate is not sent at all.
    if (!server.isEmpty()) {
        QDBusMessage action = QDBusMessage::createMethodCall(_appId, path, interface, QStringLiteral("ActivateAction"));
        action << serverAction << QVariantList{server} << platformData;
        if (!send(action))
            return Role::NoAnswer;
    }
    QDBusMessage activation = QDBusMessage::createMethodCall(_appId, path, interface, QStringLiteral("Activate"));
    activation << platformData;
    return send(activation) ? Role::HandedOver : Role::NoAnswer;
}

void SingleInstance::activate(const QVariantMap &platformData)
{
    instanceLog().info(QStringLiteral("activate(): a second start asked for the window"));
    Q_EMIT activateRequested(platformText(platformData, QStringLiteral("activation-token")));
}

void SingleInstance::activateAction(const QString &name, const QVariantList &parameter, const QVariantMap &)
{
    if (name != serverAction) {
        instanceLog().error(QStringLiteral("activateAction(): Error: unknown action '") + name + QStringLiteral("', ignored"));
        return;
    }
    // Exactly one parameter is accepted. It may arrive wrapped in a variant and must be a string
    // that is not blank after trimming, yet the untrimmed text is what gets emitted.
    const QVariant url = parameter.size() == 1 ? unwrapped(parameter.first()) : QVariant();
    if (url.metaType() != QMetaType::fromType<QString>() || url.toString().trimmed().isEmpty()) {
        instanceLog().error(QStringLiteral("activateAction(): Error: the server action needs one non-empty text, ignored"));
        return;
    }
    Q_EMIT serverRequested(url.toString());
}

FreedesktopApplicationAdaptor::FreedesktopApplicationAdaptor(SingleInstance *instance)
    : QDBusAbstractAdaptor(instance)
    , _instance(instance)
{
}

void FreedesktopApplicationAdaptor::Activate(const QVariantMap &platformData)
{
    _instance->activate(platformData);
}

void FreedesktopApplicationAdaptor::Open(const QStringList &uris, const QVariantMap &platformData)
{
    // The station opens no documents; a request to open some still means "show the station".
    if (!uris.isEmpty())
        instanceLog().info(QStringLiteral("Open(): the station opens no documents, ignored %1").arg(uris.size()));
    _instance->activate(platformData);
}

void FreedesktopApplicationAdaptor::ActivateAction(const QString &name, const QVariantList &parameter, const QVariantMap &platformData)
{
    _instance->activateAction(name, parameter, platformData);
}

void bringToFront(QWindow &window, const QString &activationToken)
{
    // Qt's Wayland shell spends a token from this variable on the next activation request.
    if (!activationToken.isEmpty() && QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        qputenv("XDG_ACTIVATION_TOKEN", activationToken.toUtf8());
    // Only the minimised flag goes: a full-screen (kiosk) or maximised window comes back as it was.
    const Qt::WindowStates states = window.windowStates();
    if (states & Qt::WindowMinimized)
        window.setWindowStates(states & ~Qt::WindowMinimized);
    if (!window.isVisible())
        window.setVisible(true);
    window.raise();
    window.requestActivate();
    // Focus stealing prevention may keep the focus where it is; then the window asks for attention.
    const QPointer<QWindow> watched(&window);
    // The check runs one second later with the window as context, and the QPointer covers a window
    // destroyed meanwhile. alert(0) keeps asking for attention until the window becomes active.
    QTimer::singleShot(std::chrono::seconds(1), &window, [watched] {
        if (watched && !watched->isActive())
            watched->alert(0);
    });
}
