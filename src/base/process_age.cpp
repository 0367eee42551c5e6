#include "process_age.h"

#include <QFile>
#include <QList>
#include <unistd.h>

std::optional<qint64> processAgeMs()
{
    QFile stat(QStringLiteral("/proc/self/stat"));
    QFile uptime(QStringLiteral("/proc/uptime"));
    if (!stat.open(QIODevice::ReadOnly) || !uptime.open(QIODevice::ReadOnly))
        return std::nullopt;
    // The command name in brackets may hold spaces; the fields after it are plain numbers.
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    const long ticks = sysconf(_SC_CLK_TCK);
    bool ok = false;
    // starttime is field 22 of the line, the 20th after the command name.
    const double startedAt = fields.value(19).toDouble(&ok) / double(ticks);
    const double now = uptime.readAll().split(' ').value(0).toDouble();
    if (!ok || ticks <= 0 || now <= 0)
        return std::nullopt;
    return qint64((now - startedAt) * 1000.0);
}
