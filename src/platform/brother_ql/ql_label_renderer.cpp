/*
 * Rasterises one PDF page into a black-and-white image shaped for a QlMedia. render first checks
 * the document and the page. It then sizes the page in dots, either fitted to the media or at the
 * printer's own resolution, and refuses results that are too large. It renders through
 * QPdfDocument, turns landscape pages, places the page on a white label canvas by its alignment,
 * and thresholds every pixel. Each failure throws StationException with a message that names the
 * page.
 */
#include "ql_label_renderer.h"

#include "base/exceptions.h"

#include <QPainter>
#include <QPdfDocument>
#include <QTransform>
#include <algorithm>
#include <cmath>

namespace {
constexpr double pointsPerInch = 72.0;
// Larger pages are refused before rendering rather than allocating hundreds of megabytes.
constexpr qint64 maxRenderPixels = 60'000'000;

int horizontalPosition(LabelAlign align, int space, int width)
{
    switch (align) {
    case LabelAlign::LEFT:
        return 0;
    case LabelAlign::RIGHT:
        // With a space of 100 and a width of 60, RIGHT gives 40 and CENTER gives 20. A page wider
        // than the space gets a negative x, and the painter clips it.
        return space - width;
    case LabelAlign::CENTER:
        break;
    }
    return (space - width) / 2;
}
} // namespace

QImage QlLabelRenderer::threshold(const QImage &image)
{
    QImage out(image.size(), QImage::Format_Grayscale8);
    for (int y = 0; y < image.height(); ++y) {
        uchar *line = out.scanLine(y);
        for (int x = 0; x < image.width(); ++x)
            line[x] = qGray(image.pixel(x, y)) < 128 ? 0 : 255;
    }
    return out;
}

QImage QlLabelRenderer::render(QPdfDocument &document, int pageIndex, const QlMedia &media, const QlRenderOptions &options)
{
    if (document.status() != QPdfDocument::Status::Ready)
        throw StationException(QStringLiteral("The document could not be read"));
    if (pageIndex < 0 || pageIndex >= document.pageCount())
        throw StationException(QStringLiteral("The document has no page %1 (it has %2)").arg(pageIndex + 1).arg(document.pageCount()));
    const QSizeF pagePoints = document.pagePointSize(pageIndex);
    if (pagePoints.width() <= 0 || pagePoints.height() <= 0)
        throw StationException(QStringLiteral("Page %1 has no size").arg(pageIndex + 1));

    // A landscape label turns the page a quarter clockwise, so the page's width runs along the tape.
    const bool turned = options.orientation == LabelOrientation::LANDSCAPE;
    // Sizes are worked out on the turned page, so fitting applies to what runs across and along
    // the tape.
    const QSizeF onLabel = turned ? pagePoints.transposed() : pagePoints;
    const double across = media.dotsAcross;
    const double along = media.endless() ? 0.0 : media.lengthDots;

    QSize size; // of the page on the label, in dots
    const bool fit = options.mode == LabelPrintMode::FIT_TO_PAPER || options.mode == LabelPrintMode::FIT_TO_PAGE;
    if (fit) {
        // A 200 x 100 pt page on a label 600 dots across and 200 long gets scale min(3, 2) = 2,
        // giving 400 x 200 dots.
        double scale = across / onLabel.width();
        if (!media.endless())
            scale = std::min(scale, along / onLabel.height());
        // Each side is kept at least one dot, even for a very thin page.
        size = QSize(std::max(1, int(std::lround(onLabel.width() * scale))), std::max(1, int(std::lround(onLabel.height() * scale))));
        // Clamps any rounding overshoot; on endless tape the length is left as computed.
        size = size.boundedTo(QSize(media.dotsAcross, media.endless() ? size.height() : media.lengthDots));
    } else {
        // Unscaled, one point is dpi/72 dots, so a 72-point page is dpi dots long.
        const double scale = QlRaster::dpi / pointsPerInch;
        size = QSize(std::max(1, int(std::lround(onLabel.width() * scale))), std::max(1, int(std::lround(onLabel.height() * scale))));
    }
    // The product is taken in 64 bits so that huge sizes cannot overflow int before the check.
    if (qint64(size.width()) * size.height() > maxRenderPixels)
        throw StationException(QStringLiteral("Page %1 is too large to render (%2 x %3 dots)").arg(pageIndex + 1).arg(size.width()).arg(size.height()));
    if (media.endless() && size.height() > maxEndlessDots)
        throw StationException(QStringLiteral("Page %1 would make a label %2 mm long").arg(pageIndex + 1).arg(size.height() * 254 / 3000));

    // Rendered at the transposed size so that, after the quarter turn, the image measures `size`.
    QImage page = document.render(pageIndex, turned ? size.transposed() : size);
    if (page.isNull())
        throw StationException(QStringLiteral("Page %1 could not be rendered").arg(pageIndex + 1));
    if (turned)
        page = page.transformed(QTransform().rotate(90));

    // An endless label is as long as the rendered page; a die-cut one keeps the media's length.
    const int length = media.endless() ? size.height() : media.lengthDots;
    QImage label(media.dotsAcross, length, QImage::Format_RGB32);
    label.fill(Qt::white); // the renderer leaves the page transparent
    {
        QPainter painter(&label);
        const int x = horizontalPosition(options.align, media.dotsAcross, page.width());
        // A fitted page sits in the middle of a die-cut label; an unscaled one starts at its top.
        const int y = fit && !media.endless() ? (length - page.height()) / 2 : 0;
        // An unscaled page larger than the label is clipped at the canvas edges.
        painter.drawImage(QPoint(x, y), page);
    }
    return threshold(label);
}
