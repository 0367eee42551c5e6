#pragma once

#include "platform/brother_ql/snmp.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <chrono>
#include <optional>
#include <qcoro/qcorotask.h>

// Asks one SNMP agent for a few values with a single SNMPv1 GET over UDP.
class SnmpClient
{
public:
    SnmpClient(QByteArray community, quint16 port, std::chrono::milliseconds timeout);

    // The values the agent has, by object identifier; nullopt when no valid answer came in time.
    // Identifiers the agent does not know are left out: an SNMPv1 agent refuses the whole request
    // for one unknown name, so the request is repeated without it.
    QCoro::Task<std::optional<QHash<QString, Snmp::Value>>> get(QString host, QStringList oids) const;

    std::chrono::milliseconds timeout() const { return _timeout; }

private:
    QByteArray _community;
    quint16 _port;
    std::chrono::milliseconds _timeout;
};
