#pragma once

#include "platform/print_system.h"

#include <QStringList>
#include <utility>

class QPrinter;

// The desktop's print service: printers listed by libcups on a worker, Qt's print dialogue, a small picker dialogue, and libcups to hand the PDF bytes to a queue unchanged, so
// the server's layout is what comes out. A printer's `url` is its CUPS queue name.
class CupsPrintSystem : public PrintSystem
{
public:
    QCoro::Task<QList<Printer>> printers() override;
    QCoro::Task<std::optional<Printer>> pickPrinter(QObject *screen) override;
    QCoro::Task<bool> printWithDialog(QByteArray pdf, QString jobName, QPageSize pageSize) override;
    QCoro::Task<bool> printDirect(Printer printer, QByteArray pdf, QString jobName, DirectPrintFormat format) override;

    using JobOptions = QList<std::pair<QByteArray, QByteArray>>;
    // The job options that tell the queue the page format: media, orientation, margins in points.
    static JobOptions directPrintOptions(const DirectPrintFormat &format);
    // Creates a job on the queue and sends the bytes as one PDF document; the job id. Throws
    // PrintException with the print service's reason.
    static int sendToQueue(const QString &queue, const QByteArray &pdf, const QString &jobName, const JobOptions &options);
    // The same on a worker thread; the job id.
    static QCoro::Task<int> sendToQueueOnWorker(QString queue, QByteArray pdf, QString jobName, JobOptions options);
    // The queues the print service lists, asked on the calling thread.
    static QList<Printer> listQueues();

protected:
    // The modal dialogues (a modal exec is the one nested event loop the station accepts); tests
    // replace them to play the user.
    virtual bool runPrintDialog(QPrinter &printer);
    virtual std::optional<int> runPrinterPicker(const QStringList &names, QObject *screen);
};
