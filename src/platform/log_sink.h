#pragma once

#include <QString>

enum class LogLevel { Info, Error };

// Where the log lines of the platform facilities go: they sit below the services and cannot reach
// the logging service. The logging service installs itself once it is set up; until then, and in
// programs without one, lines go to stderr as "[tag]: message".
class LogSink
{
public:
    virtual ~LogSink() = default;
    virtual void write(LogLevel level, const QString &tag, const QString &message) = 0;
};

void installLogSink(LogSink *sink);
// Only the installed sink is removed; another one stays.
void removeLogSink(LogSink *sink);

void sinkLog(LogLevel level, const QString &tag, const QString &message);

// A platform class's tagged log, like Loggable above the platform.
class PlatformLog
{
public:
    explicit PlatformLog(QString tag)
        : _tag(std::move(tag))
    {
    }
    void info(const QString &message) const { sinkLog(LogLevel::Info, _tag, message); }
    void error(const QString &message) const { sinkLog(LogLevel::Error, _tag, message); }

private:
    QString _tag;
};
