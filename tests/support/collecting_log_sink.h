#pragma once

#include "platform/log_sink.h"

#include <QStringList>

// Keeps every log line written while it lives, as "[INFO] Tag: message" or "[ERROR] Tag: message".
class CollectingSink : public LogSink
{
public:
    CollectingSink() { installLogSink(this); }
    ~CollectingSink() override { removeLogSink(this); }
    void write(LogLevel level, const QString &tag, const QString &message) override
    {
        lines.append((level == LogLevel::Error ? QStringLiteral("[ERROR] ") : QStringLiteral("[INFO] ")) + tag + QStringLiteral(": ") + message);
    }
    QString text() const { return lines.join(QLatin1Char('\n')); }
    QStringList lines;
};
