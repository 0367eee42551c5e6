/*
 * Builds small A4 PDF documents in memory with Qt's PDF writer, and writes byte arrays to files,
 * for the printing tests to use as downloads.
 */
#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>

// Small PDFs of our own: A4 pages with a page number, portrait or landscape.
inline QByteArray makePdf(int pages, bool landscape = false)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        // The inner block destroys the painter and then the writer, which finishes the PDF before
        // buffer.data() is read.
        QPdfWriter writer(&buffer);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                         QMarginsF(10, 10, 10, 10)));
        writer.setTitle(QStringLiteral("Quorvel test document"));
        QPainter painter(&writer);
        // Page 1 is the page the writer opens itself; newPage adds each later one, so makePdf(3)
        // gives three pages.
        for (int page = 1; page <= pages; ++page) {
            if (page > 1)
                writer.newPage();
            painter.drawText(QPointF(200, 400), QStringLiteral("Seite %1 von %2").arg(page).arg(pages));
            painter.drawRect(QRectF(100, 100, 2000, 1000));
        }
    }
    return buffer.data();
}

inline bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // True only if the file opened and every byte was written; a short write gives false.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}
