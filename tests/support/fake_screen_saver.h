#pragma once

#include "platform/dbus_wake_lock.h"

#include <QDBusConnection>
#include <QList>
#include <QObject>
#include <QString>

inline const QString fakeScreenSaverConnection = QStringLiteral("fake-screen-saver");

// Stands in for the desktop's screen saver. It lives on a connection of its own, so the lock's
// calls really travel through the bus daemon.
class FakeScreenSaver : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public:
    struct Inhibition
    {
        QString application;
        QString reason;
        uint cookie;
    };
    QList<Inhibition> inhibited;
    QList<uint> released;
    // Inhibitions not released: the desktop keeps the screen on while there is one.
    int active() const { return int(inhibited.size() - released.size()); }

public Q_SLOTS:
    uint Inhibit(const QString &application, const QString &reason)
    {
        const uint cookie = 4711 + static_cast<uint>(inhibited.size());
        inhibited.append({application, reason, cookie});
        return cookie;
    }
    void UnInhibit(uint cookie) { released.append(cookie); }
};

// Registers the fake on its own connection for as long as it lives.
class FakeScreenSaverService
{
public:
    FakeScreenSaverService()
        : _bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, fakeScreenSaverConnection))
    {
        _registered = _bus.registerObject(DbusWakeLock::path, &fake, QDBusConnection::ExportAllSlots)
                      && _bus.registerService(DbusWakeLock::service);
    }
    ~FakeScreenSaverService()
    {
        _bus.unregisterService(DbusWakeLock::service);
        _bus.unregisterObject(DbusWakeLock::path);
        QDBusConnection::disconnectFromBus(fakeScreenSaverConnection);
    }
    bool registered() const { return _registered; }

    FakeScreenSaver fake;

private:
    QDBusConnection _bus;
    bool _registered = false;
};
