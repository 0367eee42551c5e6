#pragma once

#include "platform/printer.h"
#include "base/exceptions.h"

#include <QByteArray>
#include <QList>
#include <QMarginsF>
#include <QPageSize>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

class QObject;

// How a document goes to a printer without a dialogue: the page format the queue is told about.
// The document's bytes are never changed.
struct DirectPrintFormat
{
    QPageSize pageSize = QPageSize(QPageSize::A4);
    bool landscape = false;
    // Millimetres on every side.
    QMarginsF marginsMm = QMarginsF(20, 20, 20, 20);
};

// The system print service: its printers, its print dialogue, its printer picker, and handing a
// PDF to one of its printers. Failures to hand over throw PrintException.
class PrintSystem
{
public:
    virtual ~PrintSystem() = default;

    // The printers the system lists now; empty when its print service cannot be reached. Asking
    // the print service can take a while, so the answer comes later.
    virtual QCoro::Task<QList<Printer>> printers() = 0;
    // Shows the printer picker; no value when the user chose none.
    virtual QCoro::Task<std::optional<Printer>> pickPrinter(QObject *screen) = 0;
    // Shows the print dialogue with the job name and initial page size; the bytes go unchanged to
    // the printer the user picks. False when the user cancelled.
    virtual QCoro::Task<bool> printWithDialog(QByteArray pdf, QString jobName, QPageSize pageSize) = 0;
    // Sends the bytes to the printer without asking; true when the system took the job.
    virtual QCoro::Task<bool> printDirect(Printer printer, QByteArray pdf, QString jobName, DirectPrintFormat format) = 0;
};

class PrintException : public QuorvelError
{
public:
    using QuorvelError::QuorvelError;
    QString text() const override { return QStringLiteral("PrintException: ") + message(); }
};
