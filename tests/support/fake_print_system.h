#pragma once

#include "platform/print_system.h"

#include <memory>

// The system print service for tests: a scripted printer list and picker answer, every hand-over
// recorded. failWith() makes the hand-overs throw PrintException. forwardTo() hands every call to
// another print system instead (a real CUPS one in the printing tests).
class FakePrintSystem : public PrintSystem
{
public:
    struct DialogJob
    {
        QByteArray pdf;
        QString jobName;
        QPageSize pageSize;
    };
    struct DirectJob
    {
        Printer printer;
        QByteArray pdf;
        QString jobName;
        DirectPrintFormat format;
    };

    QCoro::Task<QList<Printer>> printers() override
    {
        if (_forward)
            co_return co_await _forward->printers();
        co_return printerList;
    }
    QCoro::Task<std::optional<Printer>> pickPrinter(QObject *screen) override
    {
        // Counted before forwarding, so picker use is seen even with a real print system behind
        // it.
        ++pickerShown;
        if (_forward)
            co_return co_await _forward->pickPrinter(screen);
        co_return pickAnswer;
    }
    QCoro::Task<bool> printWithDialog(QByteArray pdf, QString jobName, QPageSize pageSize) override
    {
        if (_forward)
            co_return co_await _forward->printWithDialog(pdf, jobName, pageSize);
        // The job is recorded before the failure check, so a failed hand-over still appears in
        // `dialogJobs`.
        dialogJobs.append(DialogJob{pdf, jobName, pageSize});
        if (!_failure.isEmpty())
            throw PrintException(_failure);
        co_return true;
    }
    QCoro::Task<bool> printDirect(Printer printer, QByteArray pdf, QString jobName, DirectPrintFormat format) override
    {
        if (_forward)
            co_return co_await _forward->printDirect(printer, pdf, jobName, format);
        // As with dialog jobs, the job is recorded even when it then throws.
        directJobs.append(DirectJob{printer, pdf, jobName, format});
        if (!_failure.isEmpty())
            throw PrintException(_failure);
        co_return true;
    }

    // An empty reason turns failing off again, since only a non-empty one throws.
    void failWith(const QString &reason) { _failure = reason; }
    // Passing nullptr goes back to the scripted answers.
    void forwardTo(std::unique_ptr<PrintSystem> system) { _forward = std::move(system); }

    QList<Printer> printerList;
    std::optional<Printer> pickAnswer;
    int pickerShown = 0;
    QList<DialogJob> dialogJobs;
    QList<DirectJob> directJobs;

private:
    QString _failure;
    std::unique_ptr<PrintSystem> _forward;
};
