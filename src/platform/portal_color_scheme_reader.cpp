/*
 * Asks the desktop portal's Settings interface for the appearance colour scheme and reports it
 * through colorSchemeRead, first as the answer to read() and then on each SettingChanged signal.
 * The reply arrives on a pending-call watcher, so read() returns at once. The change signal is
 * subscribed only after a successful answer, and the destructor drops that subscription only when
 * it was made.
 */
#include "portal_color_scheme_reader.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace {
const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString portalInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString appearance = QStringLiteral("org.freedesktop.appearance");
const QString colorScheme = QStringLiteral("color-scheme");

// The portal wraps the value in one or two variants depending on its version.
uint unwrap(QVariant value)
{
    // Checking the user type as well limits the loop to real QDBusVariant wrappers. Each pass
    // peels one layer until a plain value is left for toUInt.
    while (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value.toUInt();
}
} // namespace

PortalColorSchemeReader::~PortalColorSchemeReader()
{
    if (_listening)
        QDBusConnection::sessionBus().disconnect(portalService, portalPath, portalInterface, QStringLiteral("SettingChanged"), this,
                                                 SLOT(onSettingChanged(QString, QString, QDBusVariant)));
}

void PortalColorSchemeReader::read()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(portalService, portalPath, portalInterface, QStringLiteral("Read"));
    call << appearance << colorScheme;
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *answer) {
        answer->deleteLater();
        const QDBusPendingReply<QVariant> reply = *answer;
        if (reply.isError())
            return; // no portal
        Q_EMIT colorSchemeRead(unwrap(reply.value()));
        // _listening keeps repeated reads from subscribing the slot twice. It also stays false
        // when connect fails, so a later successful read tries again.
        if (!_listening)
            _listening = QDBusConnection::sessionBus().connect(portalService, portalPath, portalInterface, QStringLiteral("SettingChanged"),
                                                               this, SLOT(onSettingChanged(QString, QString, QDBusVariant)));
    });
}

void PortalColorSchemeReader::onSettingChanged(const QString &group, const QString &key, const QDBusVariant &value)
{
    if (group == appearance && key == colorScheme)
        Q_EMIT colorSchemeRead(unwrap(value.variant()));
}
