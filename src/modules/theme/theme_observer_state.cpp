#include "theme_observer_state.h"

#include "di/locator.h"
#include "states/theme_model.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QMetaEnum>
#include <QPalette>
#include <QPointer>
#include <QTimer>

namespace {
const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString portalInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString appearance = QStringLiteral("org.freedesktop.appearance");
const QString colorScheme = QStringLiteral("color-scheme");

// The portal wraps the value in one or two variants depending on its version.
uint unwrap(QVariant value)
{
    while (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value.toUInt();
}
} // namespace

ThemeObserverState::ThemeObserverState(QObject *parent)
    : QObject(parent)
    , Loggable(QStringLiteral("ThemeObserver"))
    , _model(getIt<ThemeModel>())
{
    log(QStringLiteral("initState()"));
    if (qGuiApp) {
        _model.setPlatformDark(paletteIsDark());
        qGuiApp->installEventFilter(this);
        connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            log(QStringLiteral("didChangeAppLifecycleState(): new state: ")
                + QString::fromLatin1(QMetaEnum::fromType<Qt::ApplicationState>().valueToKey(state)));
        });
    }
    readPortal();
}

ThemeObserverState::~ThemeObserverState()
{
    log(QStringLiteral("dispose()"));
    if (qGuiApp)
        qGuiApp->removeEventFilter(this);
    QDBusConnection::sessionBus().disconnect(portalService, portalPath, portalInterface, QStringLiteral("SettingChanged"), this,
                                             SLOT(onPortalSettingChanged(QString, QString, QDBusVariant)));
}

void ThemeObserverState::build()
{
    log(QStringLiteral("build()"));
}

std::optional<bool> ThemeObserverState::darkFromPortalValue(uint value)
{
    if (value == 1)
        return true;
    if (value == 2)
        return false;
    return std::nullopt;
}

bool ThemeObserverState::paletteIsDark()
{
    const QPalette palette = QGuiApplication::palette();
    return palette.color(QPalette::Window).lightness() < palette.color(QPalette::WindowText).lightness();
}

void ThemeObserverState::readPortal()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    QDBusMessage read = QDBusMessage::createMethodCall(portalService, portalPath, portalInterface, QStringLiteral("Read"));
    read << appearance << colorScheme;
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(read), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *call) {
        call->deleteLater();
        const QDBusPendingReply<QVariant> reply = *call;
        if (reply.isError())
            return; // no portal: the palette decides
        _portalAnswers = true;
        onPortalValue(unwrap(reply.value()));
        QDBusConnection::sessionBus().connect(portalService, portalPath, portalInterface, QStringLiteral("SettingChanged"), this,
                                              SLOT(onPortalSettingChanged(QString, QString, QDBusVariant)));
    });
}

void ThemeObserverState::onPortalValue(uint value)
{
    const std::optional<bool> dark = darkFromPortalValue(value);
    didChangePlatformBrightness(dark.value_or(paletteIsDark()));
}

void ThemeObserverState::onPortalSettingChanged(const QString &group, const QString &key, const QDBusVariant &value)
{
    if (group == appearance && key == colorScheme)
        onPortalValue(unwrap(value.variant()));
}

bool ThemeObserverState::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == qGuiApp && event->type() == QEvent::ApplicationPaletteChange && !_portalAnswers)
        didChangePlatformBrightness(paletteIsDark());
    return QObject::eventFilter(watched, event);
}

void ThemeObserverState::didChangePlatformBrightness(bool dark)
{
    if (dark == _model.platformDark())
        return;
    log(QStringLiteral("didChangePlatformBrightness()"));
    log(QStringLiteral("didChangePlatformBrightness(): plattform brightness: ") + (dark ? QStringLiteral("Brightness.dark")
                                                                                        : QStringLiteral("Brightness.light")));
    _model.setPlatformDark(dark);
    if (_model.mode() != ThemeMode::system)
        return;
    _appShown = false;
    Q_EMIT appShownChanged();
    showAppWithDelay();
}

void ThemeObserverState::showAppWithDelay()
{
    log(QStringLiteral("showAppWithDelay()"));
    QTimer::singleShot(showDelayMs, this, [this] {
        _appShown = true;
        Q_EMIT appShownChanged();
    });
}
