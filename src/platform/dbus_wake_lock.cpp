#include "dbus_wake_lock.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

DbusWakeLock::DbusWakeLock(QObject *parent)
    : QObject(parent)
{
}

DbusWakeLock::~DbusWakeLock()
{
    // The bus also drops an inhibition when our connection closes; releasing it here covers a
    // lock that is replaced while the process goes on.
    if (_cookie && QCoreApplication::instance())
        release(*_cookie);
}

void DbusWakeLock::enable()
{
    if (_wanted)
        return;
    _wanted = true;
    // A request still on its way, or one already granted, serves this one too.
    if (!_pending && !_cookie)
        inhibit();
}

void DbusWakeLock::disable()
{
    if (!_wanted)
        return;
    _wanted = false;
    // A request still on its way is released when its answer arrives.
    if (_cookie) {
        release(*_cookie);
        _cookie.reset();
    }
}

void DbusWakeLock::inhibit()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        _log.error(QStringLiteral("enable(): Error: keep-screen-on lock not available, no session bus (")
                 + bus.lastError().message() + QLatin1Char(')'));
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("Inhibit"));
    call << applicationName << reason;
    _pending = true;
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, &DbusWakeLock::onInhibitAnswer);
}

void DbusWakeLock::onInhibitAnswer(QDBusPendingCallWatcher *watcher)
{
    watcher->deleteLater();
    _pending = false;
    const QDBusPendingReply<uint> reply = *watcher;
    if (reply.isError()) {
        _log.error(QStringLiteral("enable(): Error: keep-screen-on lock not available (") + reply.error().name()
                 + QStringLiteral(": ") + reply.error().message() + QLatin1Char(')'));
        Q_EMIT inhibitAnswered(false);
        return;
    }
    const uint cookie = reply.value();
    if (_wanted)
        _cookie = cookie;
    else
        release(cookie); // the station let go while the request was on its way
    Q_EMIT inhibitAnswered(true);
}

void DbusWakeLock::release(uint cookie)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("UnInhibit"));
    call << cookie;
    // Nobody waits for the answer: there is nothing to do if the desktop has already forgotten us.
    bus.asyncCall(call);
}
