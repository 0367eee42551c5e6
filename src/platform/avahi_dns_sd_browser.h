#pragma once

#include "platform/dns_sd_browser.h"
#include "platform/log_sink.h"

#include <QDBusConnection>

// DNS-SD through the desktop's Avahi daemon on the system bus: a service browser per type, the
// services it knows once it says "all for now" (or the deadline comes), each resolved.
class AvahiDnsSdBrowser : public DnsSdBrowser
{
public:
    explicit AvahiDnsSdBrowser(QDBusConnection bus = QDBusConnection::systemBus());

    QCoro::Task<QList<DnsSdService>> browse(QStringList types, std::chrono::milliseconds deadline) override;

private:
    QDBusConnection _bus;
    PlatformLog _log;
};
