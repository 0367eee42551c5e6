#include "pdf_service.h"

#include "base/exceptions.h"

#include <QBuffer>
#include <QFile>
#include <QPdfDocument>

PdfService::PdfService()
    : Loggable(QStringLiteral("PdfService"))
{
}

QCoro::Task<int> PdfService::getPdfPageCount(QString path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw StationException(QStringLiteral("Could not read PDF file ") + path + QStringLiteral(": ") + file.errorString());
    QBuffer buffer;
    buffer.setData(file.readAll());
    buffer.open(QIODevice::ReadOnly);
    // The reader takes the root page tree's "Count" as the page count. Loading from a device is
    // synchronous.
    QPdfDocument document;
    document.load(&buffer);
    if (document.status() != QPdfDocument::Status::Ready || document.error() != QPdfDocument::Error::None)
        throw StationException(QStringLiteral("Not a readable PDF: ") + path);
    const int count = document.pageCount();
    log(QStringLiteral("getPdfPageCount(): ") + QString::number(count));
    co_return count;
}
