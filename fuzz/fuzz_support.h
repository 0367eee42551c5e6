#pragma once

// What every fuzz target shares: the input as the station receives it, the line between the
// station's own failures (a normal outcome for hostile input) and anything else (a finding), and
// a check that stops the run when an invariant breaks.

#include "base/exceptions.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QtGlobal>
#include <QString>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <qcoro/qcorotask.h>
#include <typeinfo>

namespace fuzz {

// The input as the bytes of a server answer (no copy; valid during the call).
inline QByteArray bytes(const uint8_t *data, size_t size)
{
    return QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
}

// The input as a stored or typed text: the settings file and the keyboard hand over QStrings,
// so the bytes go through the lenient decoder the settings store uses.
inline QString text(const uint8_t *data, size_t size)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
}

[[noreturn]] inline void fail(const char *what, const QString &detail = {})
{
    std::fprintf(stderr, "FINDING: %s%s%s\n", what, detail.isEmpty() ? "" : ": ", qPrintable(detail));
    std::abort();
}

inline void check(bool condition, const char *what, const QString &detail = {})
{
    if (!condition)
        fail(what, detail);
}

// Runs one reading of the input. The station's own failure types are how it refuses bad input;
// any other exception escaping is a finding, reported with its type before the run stops.
template<typename F>
bool refusedOrDone(F &&read)
{
    try {
        read();
        return true;
    } catch (const QuorvelError &) {
        return false;
    } catch (const std::exception &e) {
        fail("exception outside the station's failure types", QStringLiteral("%1: %2").arg(QLatin1String(typeid(e).name()), QString::fromUtf8(e.what())));
    }
}

// The outcome of a reading, for comparing two ways of reading the same input.
struct Outcome
{
    bool accepted = false;
    // The value read, or the failure's text.
    QString value;
};

template<typename F>
Outcome outcome(F &&read)
{
    try {
        return {true, read()};
    } catch (const QuorvelError &e) {
        return {false, e.text()};
    } catch (const std::exception &e) {
        fail("exception outside the station's failure types", QStringLiteral("%1: %2").arg(QLatin1String(typeid(e).name()), QString::fromUtf8(e.what())));
    }
}

namespace detail {
template<typename T>
QCoro::Task<> store(QCoro::Task<T> task, std::optional<T> &result, std::exception_ptr &error, bool &done)
{
    try {
        result.emplace(co_await std::move(task));
    } catch (...) {
        error = std::current_exception();
    }
    done = true;
}

inline QCoro::Task<> storeVoid(QCoro::Task<> task, std::exception_ptr &error, bool &done)
{
    try {
        co_await std::move(task);
    } catch (...) {
        error = std::current_exception();
    }
    done = true;
}
} // namespace detail

// The result of a task that finishes without waiting (every double here answers at once); its
// failure is rethrown. A task that would wait is a fault of the target, not of the input.
template<typename T>
T finished(QCoro::Task<T> task)
{
    std::optional<T> result;
    std::exception_ptr error;
    bool done = false;
    detail::store(std::move(task), result, error, done);
    if (!done)
        fail("a task waited although every double answers at once");
    if (error)
        std::rethrow_exception(error);
    return std::move(*result);
}

inline void finished(QCoro::Task<> task)
{
    std::exception_ptr error;
    bool done = false;
    detail::storeVoid(std::move(task), error, done);
    if (!done)
        fail("a task waited although every double answers at once");
    if (error)
        std::rethrow_exception(error);
}

// Qt's text and time classes work without it, but the services' QObjects expect one. Qt's own
// messages (a record's "is String!" notice, warnings) would flood the run's output: dropped.
inline void startApplication()
{
    static int argc = 1;
    static char name[] = "quorvel-fuzz";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &message) {
        if (type == QtFatalMsg)
            fail("qFatal", message);
    });
}

} // namespace fuzz
