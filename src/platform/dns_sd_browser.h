#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <chrono>
#include <qcoro/qcorotask.h>

// One service announced on the local network over DNS-SD (multicast DNS), resolved.
struct DnsSdService
{
    QString name;    // the instance name, as people read it ("Brother QL-820NWB")
    QString type;    // "_pdl-datastream._tcp"
    QString host;    // "BRW0080927AFBCE.local"
    QString address; // an IPv4 or IPv6 address as text
    quint16 port = 0;
    QList<QByteArray> txt; // the TXT record's entries, "key=value" each
};

// Looks for services on the local network. The desktop asks the system's mDNS daemon.
class DnsSdBrowser
{
public:
    virtual ~DnsSdBrowser() = default;
    // The services of these types that are announced, as far as they are known and resolved
    // within `deadline`. Throws StationException when there is no browsing on this machine at all
    // (no daemon, no bus), with the reason.
    virtual QCoro::Task<QList<DnsSdService>> browse(QStringList types, std::chrono::milliseconds deadline) = 0;
};
