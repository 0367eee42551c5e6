#include "pdf_service.h"

#include "base/exceptions.h"
#include "base/on_worker.h"

#include <QBuffer>
#include <QFile>
#include <QPdfDocument>

PdfService::PdfService()
    : Loggable(QStringLiteral("PdfService"))
{
}

QCoro::Task<int> PdfService::getPdfPageCount(QString path)
{
    // Loading from a device is synchronous, and the PDF library takes one lock for all its
    // documents: on the interface thread this would wait for a label being rendered on a worker.
    QCoro::Task<int> counting = onWorker([path] {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw StationException(QStringLiteral("Could not read PDF file ") + path + QStringLiteral(": ") + file.errorString());
        QBuffer buffer;
        buffer.setData(file.readAll());
        buffer.open(QIODevice::ReadOnly);
        // The reader takes the root page tree's "Count" as the page count.
        QPdfDocument document;
        document.load(&buffer);
        if (document.status() != QPdfDocument::Status::Ready || document.error() != QPdfDocument::Error::None)
            throw StationException(QStringLiteral("Not a readable PDF: ") + path);
        return document.pageCount();
    });
    const int count = co_await std::move(counting);
    log(QStringLiteral("getPdfPageCount(): ") + QString::number(count));
    co_return count;
}
