#pragma once

#include "platform/wake_lock.h"
#include "platform/log_sink.h"

#include <QObject>
#include <QString>
#include <optional>

class QDBusPendingCallWatcher;

// Keeps the desktop's screen saver and screen blanking away through the freedesktop ScreenSaver
// service on the session bus. Every call is asynchronous: a slow or absent service never holds up
// the user interface.
//
// isEnabled() answers whether the station asked for the lock, not whether the desktop granted
// it: a desktop without the service is logged once per request and then left alone, instead of
// being asked again on every rebuild of the scanning screen.
class DbusWakeLock : public QObject, public WakeLock
{
    Q_OBJECT
public:
    static inline const QString applicationName = QStringLiteral("quorvel-checkin");
    static inline const QString reason = QStringLiteral("Check-in station is scanning");
    static inline const QString service = QStringLiteral("org.freedesktop.ScreenSaver");
    static inline const QString path = QStringLiteral("/org/freedesktop/ScreenSaver");
    static inline const QString interface = QStringLiteral("org.freedesktop.ScreenSaver");

    explicit DbusWakeLock(QObject *parent = nullptr);
    ~DbusWakeLock() override;

    bool isEnabled() const override { return _wanted; }
    void enable() override;
    void disable() override;

    // True while the desktop holds an inhibition for us (its cookie is known).
    bool isHeld() const { return _cookie.has_value(); }

Q_SIGNALS:
    // The answer to an Inhibit call has arrived (granted or not).
    void inhibitAnswered(bool granted);

private:
    void inhibit();
    void onInhibitAnswer(QDBusPendingCallWatcher *watcher);
    void release(uint cookie);

    bool _wanted = false;
    bool _pending = false;
    std::optional<uint> _cookie;
    PlatformLog _log{QStringLiteral("DbusWakeLock")};
};
