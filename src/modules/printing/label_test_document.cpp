/*
 * Renders a one-page label test PDF into memory. The page size comes from the media, with endless
 * tape set to 40 mm long. A frame is drawn 1.5 mm in from the edge, a QR code sits at the
 * content's top right, and the title and printer details fill the column to its left. Everything
 * is drawn in 300 dpi device pixels converted from millimetres.
 */
#include "label_test_document.h"

#include <QBuffer>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

namespace {
constexpr int endlessLengthMm = 40;

QImage qrCode(const QString &text)
{
    // One pixel per module; the painter scales it without smoothing, so edges stay hard.
    const ZXing::BitMatrix matrix = ZXing::MultiFormatWriter(ZXing::BarcodeFormat::QRCode)
                                        .setEncoding(ZXing::CharacterSet::UTF8)
                                        .setMargin(0)
                                        .encode(text.toStdString(), 0, 0);
    // Format_Mono uses a two-entry colour table: index 0 is white for empty modules and index 1 is
    // black for set ones.
    QImage image(matrix.width(), matrix.height(), QImage::Format_Mono);
    image.setColor(0, qRgb(255, 255, 255));
    image.setColor(1, qRgb(0, 0, 0));
    for (int y = 0; y < matrix.height(); ++y)
        for (int x = 0; x < matrix.width(); ++x)
            image.setPixel(x, y, matrix.get(x, y) ? 1 : 0);
    return image;
}
} // namespace

QByteArray labelTestDocument(const LabelMedia &media, bool landscape, const QString &modelName, const QString &address,
                             const QDateTime &when)
{
    const qreal across = media.widthMm;
    const qreal along = media.endless() ? endlessLengthMm : media.lengthMm;
    // Landscape swaps the sides. For 62 mm endless tape, portrait gives a page 62 mm wide and 40
    // mm long, and landscape gives 40 mm wide and 62 mm long.
    const QSizeF sizeMm = landscape ? QSizeF(along, across) : QSizeF(across, along);

    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(300);
        writer.setTitle(QStringLiteral("Quorvel label test"));
        // The exact size already carries the landscape choice, so the layout stays portrait. Zero
        // margins make page coordinates start at the paper's edge.
        writer.setPageLayout(QPageLayout(QPageSize(sizeMm, QPageSize::Millimeter, QString(), QPageSize::ExactMatch),
                                         QPageLayout::Portrait, QMarginsF()));
        QPainter painter(&writer);
        // 300 dots per inch over 25.4 mm per inch gives about 11.81 device pixels per millimetre.
        const qreal dotsPerMm = 300 / 25.4;
        const QRectF page(0, 0, sizeMm.width() * dotsPerMm, sizeMm.height() * dotsPerMm);
        const qreal margin = 1.5 * dotsPerMm;
        const QRectF inner = page.adjusted(margin, margin, -margin, -margin);

        painter.setPen(QPen(Qt::black, 0.4 * dotsPerMm));
        painter.drawRect(inner);

        const qreal pad = 2 * dotsPerMm;
        const QRectF content = inner.adjusted(pad, pad, -pad, -pad);
        // The code is square and takes at most 40 percent of the content width. Content 50 mm wide
        // and 30 mm tall gives a side of min(30, 20) = 20 mm.
        const qreal codeSide = std::min(content.height(), content.width() * 0.4);
        const QRectF codeRect(content.right() - codeSide, content.top(), codeSide, codeSide);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter.drawImage(codeRect, qrCode(QStringLiteral("quorvel-label-test;") + modelName + QLatin1Char(';') + media.name));

        const QRectF textRect(content.left(), content.top(), content.width() - codeSide - pad, content.height());
        QFont title(QStringLiteral("Roboto Condensed"));
        title.setBold(true);
        // The title is capped at 4.2 mm and at a fifth of the column height. The body is 70
        // percent of the title size, and it starts 1.4 title sizes below the column top.
        title.setPixelSize(qRound(std::min(4.2 * dotsPerMm, textRect.height() / 5)));
        QFont body(QStringLiteral("Roboto Condensed"));
        body.setPixelSize(qRound(title.pixelSize() * 0.7));
        painter.setFont(title);
        painter.drawText(textRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, QStringLiteral("Quorvel Check-in"));
        painter.setFont(body);
        const QString lines = modelName + QLatin1Char('\n') + media.name + QLatin1Char('\n') + address + QLatin1Char('\n')
                              + when.toString(QStringLiteral("dd.MM.yyyy HH:mm"));
        painter.drawText(textRect.adjusted(0, title.pixelSize() * 1.4, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, lines);
    }
    return buffer.data();
}
