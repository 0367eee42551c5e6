/*
 * Checks, cheapest test first, whether a screen reader could reach the station, and reports
 * through `done` once. It reports synchronously when there is no session bus or the platform
 * plugin draws into memory. Otherwise it reports when the asynchronous GetAddress call to the
 * accessibility bus service answers or times out.
 */
#include "accessibility_bus.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QGuiApplication>

namespace {
const QString unreachable = QStringLiteral(", so no screen reader can read the station");
}

void checkAccessibilityBus(std::function<void(const QString &problem)> done)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        done(QStringLiteral("no D-Bus session bus to find the accessibility bus on") + unreachable);
        return;
    }
    // These platforms draw into memory and have no bridge to the accessibility bus.
    const QString platform = QGuiApplication::platformName();
    if (platform == u"offscreen" || platform == u"minimal") {
        done(QStringLiteral("the platform \"") + platform + QStringLiteral("\" has no accessibility bridge") + unreachable);
        return;
    }
    const QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                                             QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress"));
    // The reply is awaited for at most 5000 ms. The watcher has no parent and deletes itself once
    // finished, and `done` is moved into the lambda so it outlives this call.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 5000));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [watcher, done = std::move(done)] {
        watcher->deleteLater();
        const QDBusPendingReply<QString> reply = *watcher;
        // Error texts are cut to 200 characters. A reply with an empty address counts as
        // unreachable just like an error.
        if (reply.isError())
            done(QStringLiteral("no accessibility bus (") + reply.error().message().left(200) + QStringLiteral(")") + unreachable);
        else if (reply.value().isEmpty())
            done(QStringLiteral("the accessibility bus has no address") + unreachable);
        else
            done(QString());
    });
}
