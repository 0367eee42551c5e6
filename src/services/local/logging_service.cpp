/*
 * Writes each log line to standard output and, once set up, to a daily file under the documents
 * folder, and removes old files. LoggingService drops every line until initLogger has run. That
 * call opens the file through getFileOutput, builds the filter and printer engine, and installs
 * the service as the platform's log sink. Each line then passes write, which stamps the current
 * time and hands it to CustomPrinter as "[time]: [LEVEL]: [tag]: message". Loggable and
 * startDetached give other classes tagged access, and the latter logs failures of tasks that
 * nobody awaits.
 */
#include "logging_service.h"

#include "base/exceptions.h"
#include "base/private_folder.h"
#include "di/locator.h"

#include <QDir>
#include <QDirIterator>
#include <QStandardPaths>
#include <chrono>
#include <functional>
#include <cstdio>

namespace {
const QString folderName = QStringLiteral("/quorvel-checkin");
const QString logsName = QStringLiteral("/logs");

// Wall-clock time; formatTime splits it into milliseconds and the microseconds left over.
qint64 nowUs()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

// Last resort for problems of logging itself; never throws.
void toStderr(const QString &text)
{
    // Flushes at once, so the text is out even if the process ends right after.
    const QByteArray bytes = text.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
    std::fflush(stderr);
}
} // namespace

LogFileOutput::LogFileOutput(const QString &path)
    : _file(path)
{
    // The log holds guests' names and server answers: readable by the user only, also when an
    // older file was made with wider rights.
    const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    // Append mode keeps the day's earlier lines across restarts. On failure _file stays closed,
    // write does nothing and initLogger reports false.
    if (!_file.open(QIODevice::WriteOnly | QIODevice::Append, ownerOnly))
        toStderr(QStringLiteral("[LogginService]: getFileOutput(): Error: cannot open ") + path + QStringLiteral(": ")
                 + _file.errorString() + QStringLiteral("; logging to the console only"));
    else
        _file.setPermissions(ownerOnly);
}

void LogFileOutput::write(const QString &line)
{
    if (!_file.isOpen())
        return;
    // Flushing after every line leaves the file complete up to the last line if the process dies.
    _file.write(line.toUtf8() + '\n');
    _file.flush();
}

QString CustomPrinter::formatTime(qint64 timeUs)
{
    // Floor division, so the remainder is always in 0..999: -1500 µs gives ms = (-1500 - 999) /
    // 1000 = -2 and micro = 500, where plain division would give -1 and -500.
    const qint64 ms = timeUs >= 0 ? timeUs / 1000 : (timeUs - 999) / 1000;
    const int micro = static_cast<int>(timeUs - ms * 1000);
    QString text = QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    // Extends the three millisecond digits to six, zero-padded: 1234567 µs ends in ".234567" and
    // 1234007 in ".234007". An exact millisecond keeps only three digits.
    if (micro != 0)
        text += QStringLiteral("%1").arg(micro, 3, 10, QLatin1Char('0'));
    return text;
}

QString CustomPrinter::formatLine(const LogEvent &event)
{
    // Every level other than Info is written as ERROR.
    const QString level = event.level == LogLevel::Info ? QStringLiteral("INFO") : QStringLiteral("ERROR");
    return QLatin1Char('[') + formatTime(event.timeUs) + QStringLiteral("]: [") + level + QStringLiteral("]: ") + event.message;
}

void CustomPrinter::print(const LogEvent &event)
{
    const QString line = formatLine(event);
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
    std::fflush(stdout);
    // The console gets each line whether or not a file output exists.
    if (_file)
        _file->write(line);
}

LoggingService::LoggingService(QString logFilePath, QString documentsDir)
    : _documentsDir(std::move(documentsDir))
    , _logFilePath(std::move(logFilePath))
{
    // logDirectory builds on this folder.
    if (_documentsDir.isEmpty())
        _documentsDir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

LoggingService::~LoggingService()
{
    removeLogSink(this);
}

QString LoggingService::logDirectory() const
{
    // For a documents folder D this gives D/quorvel-checkin/logs, the layout whose "/logs/logs-"
    // deleteOutdatedLogs looks for in paths.
    return _documentsDir + folderName + logsName;
}

void LoggingService::info(const QString &tag, const QString &message)
{
    write(LogLevel::Info, QLatin1Char('[') + tag + QStringLiteral("]: ") + message);
}

void LoggingService::error(const QString &tag, const QString &message)
{
    write(LogLevel::Error, QLatin1Char('[') + tag + QStringLiteral("]: ") + message);
}

void LoggingService::write(LogLevel level, const QString &tag, const QString &message)
{
    if (level == LogLevel::Info)
        info(tag, message);
    else
        error(tag, message);
}

void LoggingService::write(LogLevel level, const QString &text)
{
    // Before initLogger has built the engine, lines are dropped without a trace.
    if (!_engine)
        return;
    try {
        const LogEvent event{level, cleanAddress(boundedLogLine(text)), nowUs()};
        if (_engine->filter.shouldLog(event))
            _engine->printer.print(event);
    } catch (...) {
        // Logging must never interrupt the operation that logs.
    }
}

QCoro::Task<LogFileOutput *> LoggingService::getFileOutput()
{
    // Made once and then reused. The file name is fixed by the date of the first call and stays
    // the same past midnight for the life of the service.
    if (!_fileOutput) {
        const QString directory = logDirectory();
        // A missing folder is only reported; the file then fails to open and logging continues on
        // the console.
        if (!makePrivateFolder(directory))
            toStderr(QStringLiteral("[LogginService]: getFileOutput(): Error: cannot create ") + directory);
        // Replaces any path given to the constructor.
        _logFilePath = directory + QStringLiteral("/logs-") + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))
            + QStringLiteral(".txt");
        _fileOutput = std::make_unique<LogFileOutput>(_logFilePath);
    }
    co_return _fileOutput.get();
}

QCoro::Task<bool> LoggingService::initLogger()
{
    LogFileOutput *output = co_await getFileOutput();
    // A repeated call keeps the existing engine but installs the sink again and returns the file
    // state again.
    if (!_engine)
        _engine.reset(new Engine{CustomAlwaysLogFilter{}, CustomPrinter(output)});
    installLogSink(this);
    write(LogLevel::Info, QStringLiteral("[LogginService]: initLogger(): initialized logger"));
    write(LogLevel::Info, QStringLiteral("[LogginService]: initLogger(): logging to file: ") + _logFilePath);
    // False means console-only logging; lines are still accepted.
    co_return output->isOpen();
}

QCoro::Task<void> LoggingService::deleteOutdatedLogs()
{
    const QString tag = QStringLiteral("LoggingService");
    try {
        const QString directory = logDirectory();
        if (!QDir(directory).exists())
            co_return;

        QStringList entries;
        QDirIterator it(directory, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        while (it.hasNext())
            entries << it.next();
        info(tag, QStringLiteral("deleteOutdatedLogs(): List of files in: ") + _documentsDir);

        // 604800 seconds are seven days. A file is removed only when its name's date lies before
        // the date of seven days ago, so that day's file and all newer ones stay.
        const QDate deadline = QDateTime::currentDateTime().addSecs(-604800).date();
        info(tag, QStringLiteral("deleteOutdatedLogs(): Delete Deadline: ") + deadline.toString(QStringLiteral("yyyy-MM-dd")));

        const QString marker = QStringLiteral("/logs/logs-");
        const QString suffix = QStringLiteral(".txt");
        QStringList outdated;
        for (const QString &path : entries) {
            // A path without the marker or ".txt" is skipped, and a marker at index 0 is treated
            // as absent.
            const qsizetype start = path.indexOf(marker);
            const qsizetype end = path.indexOf(suffix);
            if (start <= 0 || end <= 0)
                continue;
            const qsizetype dateStart = start + marker.size();
            // The text between marker and ".txt" must be an ISO date, as in
            // "logs-<yyyy-MM-dd>.txt". Anything else there, or a ".txt" before the date, yields an
            // invalid date.
            const QDate date = end > dateStart ? QDate::fromString(path.mid(dateStart, end - dateStart), Qt::ISODate) : QDate();
            if (!date.isValid()) {
                // One file we cannot date stops the whole run: better to keep everything than to
                // guess which logs are old.
                error(tag, QStringLiteral("deleteOutdatedLogs(): Error: no date in ") + path + QStringLiteral(", nothing deleted"));
                co_return;
            }
            if (date < deadline)
                outdated << path;
        }
        // Removal waits until every file has been dated, so one undatable name stops the run
        // before anything is removed.
        for (const QString &path : outdated)
            QFile::remove(path);
    } catch (...) {
        error(tag, QStringLiteral("deleteOutdatedLogs(): Error: clean-up failed"));
    }
}

void LoggingService::report(const QString &tag, const QString &message)
{
    // Static and instance-free: the line goes to whatever log sink is installed.
    sinkLog(LogLevel::Error, tag, message);
}

// The logging service is looked up once here, and the pointer serves every later line.
Loggable::Loggable(QString tag)
    : _tag(std::move(tag))
    , _logging(&getIt<LoggingService>())
{
}

void Loggable::log(const QString &message) const
{
    _logging->info(_tag, message);
}

void Loggable::logError(const QString &message) const
{
    _logging->error(_tag, message);
}

namespace {
// Awaits the task and turns an escaping exception into two error lines through logError, then
// stops it. A std::exception gives its text, anything else "unknown failure".
QCoro::Task<void> runLogged(std::function<void(const QString &)> logError, QString operation, QCoro::Task<void> task, QString what)
{
    QString failure;
    try {
        co_await std::move(task);
        co_return;
    } catch (const std::exception &e) {
        failure = exceptionText(e);
    } catch (...) {
        failure = QStringLiteral("unknown failure");
    }
    // For operation "load" with the default text: "load(): Error: not finished", then "load(): Ex:
    // " plus the failure text.
    logError(operation + QStringLiteral("(): Error: ") + what);
    logError(operation + QStringLiteral("(): Ex: ") + failure);
}
} // namespace

void startDetached(QString tag, QString operation, QCoro::Task<void> task, QString what)
{
    // Through the sink, which the logging service is once it is set up: no lookup at the call.
    runLogged([tag](const QString &line) { sinkLog(LogLevel::Error, tag, line); }, std::move(operation), std::move(task), std::move(what));
}

void Loggable::startDetached(QString operation, QCoro::Task<void> task, QString what) const
{
    // Captures the service pointer and the tag by value, not this, so the lines still come out
    // after the starting object is gone.
    runLogged([logging = _logging, tag = _tag](const QString &line) { logging->error(tag, line); }, std::move(operation), std::move(task),
              std::move(what));
}
