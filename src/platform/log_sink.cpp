/*
 * Sends each platform log line to the one sink held in a file-level pointer, or writes it to
 * stderr when no sink is installed.
 */
#include "log_sink.h"

#include "base/log_text.h"

#include <cstdio>

namespace {
LogSink *installed = nullptr;
} // namespace

void installLogSink(LogSink *sink)
{
    installed = sink;
}

void removeLogSink(LogSink *sink)
{
    if (installed == sink)
        installed = nullptr;
}

void sinkLog(LogLevel level, const QString &tag, const QString &message)
{
    if (installed) {
        installed->write(level, tag, message);
        return;
    }
    // The stderr path passes the message through boundedLogLine and cleanAddress, then adds the
    // tag prefix and a newline.
    const QByteArray bytes = (QLatin1Char('[') + tag + QStringLiteral("]: ") + cleanAddress(boundedLogLine(message))).toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
    std::fflush(stderr);
}
