#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QPageLayout>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfWriter>
#include <QRandomGenerator>
#include <algorithm>
#include <cmath>
#include <functional>

// PDF fixtures drawn in points (1/72 inch), one page per drawing function.
inline QByteArray pdfWithPages(QSizeF pagePoints, const QList<std::function<void(QPainter &)>> &pages)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(72);
        writer.setPageLayout(QPageLayout(QPageSize(pagePoints, QPageSize::Point, QString(), QPageSize::ExactMatch),
                                         QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
        QPainter painter(&writer);
        for (int i = 0; i < pages.size(); ++i) {
            if (i > 0)
                writer.newPage();
            pages.at(i)(painter);
        }
    }
    return buffer.data();
}

inline QByteArray pdfPage(QSizeF pagePoints, const std::function<void(QPainter &)> &draw)
{
    return pdfWithPages(pagePoints, {draw});
}

// A QR-like field of black and white modules with finder squares, and a line of text under it:
// sharp edges everywhere, which a dithering or blurring step would show.
inline void drawCodeAndText(QPainter &painter, QSizeF page)
{
    const double side = std::min(page.width(), page.height()) * 0.7;
    const int modules = 21;
    const double module = side / modules;
    const QPointF origin(page.width() * 0.05, page.height() * 0.05);
    QRandomGenerator pattern(42);
    for (int y = 0; y < modules; ++y) {
        for (int x = 0; x < modules; ++x) {
            const bool finder = (x < 7 && y < 7) || (x >= modules - 7 && y < 7) || (x < 7 && y >= modules - 7);
            bool black = pattern.bounded(2) == 1;
            if (finder) {
                const int fx = x >= modules - 7 ? x - (modules - 7) : x;
                const int fy = y >= modules - 7 ? y - (modules - 7) : y;
                const int ring = std::min(std::min(fx, fy), std::min(6 - fx, 6 - fy));
                black = ring != 1;
            }
            if (black)
                painter.fillRect(QRectF(origin.x() + x * module, origin.y() + y * module, module, module), Qt::black);
        }
    }
    QFont font = painter.font();
    font.setPointSizeF(std::max(4.0, page.height() * 0.08));
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QPointF(origin.x() + side + 4, origin.y() + side / 2), QStringLiteral("Quorvel 42"));
    painter.drawText(QPointF(origin.x(), page.height() * 0.95), QStringLiteral("Gast: Ada Lovelace"));
}

inline QImage thresholded(const QImage &image)
{
    QImage out(image.size(), QImage::Format_Grayscale8);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            out.scanLine(y)[x] = qGray(image.pixel(x, y)) < 128 ? 0 : 255;
    return out;
}

// The first page fitted to a label `across` dots wide (and `along` long for die-cut labels, 0 for
// endless tape), keeping its aspect, centred, on white, in black and white.
inline QImage expectedFittedLabel(const QByteArray &pdf, int across, int along)
{
    QBuffer buffer;
    buffer.setData(pdf);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument document;
    document.load(&buffer);
    const QSizeF points = document.pagePointSize(0);
    double scale = across / points.width();
    if (along > 0)
        scale = std::min(scale, along / points.height());
    const QSize size(int(std::lround(points.width() * scale)), int(std::lround(points.height() * scale)));
    QImage label(across, along > 0 ? along : size.height(), QImage::Format_RGB32);
    label.fill(Qt::white);
    QPainter painter(&label);
    painter.drawImage(QPoint((across - size.width()) / 2, along > 0 ? (along - size.height()) / 2 : 0), document.render(0, size));
    painter.end();
    return thresholded(label);
}

// The smallest rectangle holding every black pixel.
inline QRect blackBox(const QImage &image)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128)
                box |= QRect(x, y, 1, 1);
    return box;
}
