#pragma once

#include "base/log_text.h"
#include "platform/log_sink.h"

#include <QDateTime>
#include <QFile>
#include <QString>
#include <memory>
#include <qcoro/qcorotask.h>

struct LogEvent
{
    LogLevel level;
    QString message;
    // Microseconds since 1970 UTC; written in local time.
    qint64 timeUs;
};

// Lets every event through: no threshold, no build-dependent silencing.
class CustomAlwaysLogFilter
{
public:
    bool shouldLog(const LogEvent &) const { return true; }
};

// Appends lines to the day's log file. When the file cannot be opened the output writes nothing
// and logging carries on to the console.
class LogFileOutput
{
public:
    explicit LogFileOutput(const QString &path);
    void write(const QString &line);
    bool isOpen() const { return _file.isOpen(); }
    QString path() const { return _file.fileName(); }

private:
    QFile _file;
};

// Builds the output line and hands it to the console and the file.
class CustomPrinter
{
public:
    explicit CustomPrinter(LogFileOutput *file)
        : _file(file)
    {
    }
    static QString formatTime(qint64 timeUs);
    static QString formatLine(const LogEvent &event);
    void print(const LogEvent &event);

private:
    LogFileOutput *_file;
};

// The one logging service of the process. Lines logged before initLogger has completed are
// dropped. Logging never throws into its caller. Once initialised it is the platform's log sink.
class LoggingService : private LogSink
{
public:
    // An empty documents directory means the user's documents folder.
    explicit LoggingService(QString logFilePath = {}, QString documentsDir = {});
    ~LoggingService() override;

    void info(const QString &tag, const QString &message);
    void error(const QString &tag, const QString &message);

    QCoro::Task<bool> initLogger();
    QCoro::Task<LogFileOutput *> getFileOutput();
    QCoro::Task<void> deleteOutdatedLogs();

    QString logFilePath() const { return _logFilePath; }
    QString logDirectory() const;
    bool isInitialized() const { return _engine != nullptr; }

    // For code that may outlive its object: an error line through the initialised logging
    // service, else straight to stderr.
    static void report(const QString &tag, const QString &message);

private:
    struct Engine
    {
        CustomAlwaysLogFilter filter;
        CustomPrinter printer;
    };

    void write(LogLevel level, const QString &text);
    void write(LogLevel level, const QString &tag, const QString &message) override;

    QString _documentsDir;
    QString _logFilePath;
    std::unique_ptr<LogFileOutput> _fileOutput;
    std::unique_ptr<Engine> _engine;
};

// Starts a task that nobody awaits. QCoro swallows an exception that escapes such a task without a
// trace, so a failure is logged here under `tag` as "<operation>(): Error: <what>" and
// "<operation>(): Ex: <the exception's text>", and goes no further. The task keeps running after
// its starter is gone; the logging service outlives every task. The lines go through the log sink
// (stderr until logging is set up).
void startDetached(QString tag, QString operation, QCoro::Task<void> task, QString what = QStringLiteral("not finished"));

// Gives a class the two conveniences log() and logError(), tagged with the class's name, and
// startDetached() for the tasks it starts and does not wait for.
class Loggable
{
protected:
    explicit Loggable(QString tag);
    void log(const QString &message) const;
    void logError(const QString &message) const;
    void startDetached(QString operation, QCoro::Task<void> task, QString what = QStringLiteral("not finished")) const;
    // For a helper that logs on the class's behalf, under the same name.
    const QString &loggingTag() const { return _tag; }

private:
    QString _tag;
    LoggingService *_logging;
};
