/*
 * Builds the complete raster command stream for one label page, without touching a printer. encode
 * first checks that the image and media fit the head. It then writes the invalidate zeros, the
 * initialise and raster-mode commands, the print information with the line count, the cut and
 * margin settings, and one raster line per image row. rasterLine mirrors each row behind
 * media.offset blank pins, and isBlack decides each pixel. Nothing is kept between calls.
 */
#include "ql_raster.h"

#include "base/exceptions.h"

namespace {
// Each int is cut to its low byte, so multi-byte values must be split by the caller.
// head.bytesPerLine() is 1296 / 8 = 162 for the wide head, which still fits one byte.
void append(QByteArray &out, std::initializer_list<int> bytes)
{
    for (int b : bytes)
        out.append(static_cast<char>(b & 0xFF));
}

// Grayscale8 images, as QlLabelRenderer::threshold produces, are read straight from the scanline.
// Any other format goes through pixel() and qGray.
bool isBlack(const QImage &image, int x, int y)
{
    if (image.format() == QImage::Format_Grayscale8)
        return image.constScanLine(y)[x] < 128;
    return qGray(image.pixel(x, y)) < 128;
}
} // namespace

QByteArray QlRaster::rasterLine(const QImage &label, int row, const QlHead &head, const QlMedia &media)
{
    QByteArray line(head.bytesPerLine(), '\0');
    auto *bytes = reinterpret_cast<unsigned char *>(line.data());
    for (int x = 0; x < media.dotsAcross; ++x) {
        if (!isBlack(label, x, row))
            continue;
        // Mirrors the row behind the offset. For example, with dotsAcross 696 and offset 12, x = 0
        // lands on pin 707 (byte 88, bit 0x10), and x = 695 lands on pin 12.
        const int pin = media.offset + (media.dotsAcross - 1 - x);
        bytes[pin / 8] |= static_cast<unsigned char>(0x80u >> (pin % 8));
    }
    return line;
}

QByteArray QlRaster::encode(const QImage &label, const QlHead &head, const QlMedia &media, const QlJobOptions &options)
{
    // Rejects media whose printable dots would run past the last pin, before any image is read.
    if (media.dotsAcross <= 0 || media.offset < 0 || media.offset + media.dotsAcross > head.pins)
        throw StationException(QStringLiteral("The label does not fit the print head"));
    if (label.isNull() || label.width() != media.dotsAcross)
        throw StationException(QStringLiteral("The label image is %1 dots wide, the label takes %2")
                                   .arg(label.width())
                                   .arg(media.dotsAcross));
    // Endless tape takes any height, because the line count below tells the printer the length.
    if (!media.endless() && label.height() != media.lengthDots)
        throw StationException(QStringLiteral("The label image is %1 dots long, the label takes %2")
                                   .arg(label.height())
                                   .arg(media.lengthDots));
    const quint32 lines = static_cast<quint32>(label.height());

    QByteArray out;
    out.reserve(head.invalidateBytes + 64 + int(lines) * (3 + head.bytesPerLine()));
    out.append(QByteArray(head.invalidateBytes, '\0'));
    append(out, {0x1B, 0x40});             // initialise
    append(out, {0x1B, 0x69, 0x61, 0x01}); // raster mode

    // Print information: which fields count (printer recovery always on, media type, width, and
    // the length only where the label has one), so the printer refuses a roll that differs.
    const int validFlags = 0x80 | 0x02 | 0x04 | (media.endless() ? 0 : 0x08);
    const int mediaType = media.endless() ? 0x0A : 0x0B;
    append(out, {0x1B, 0x69, 0x7A, validFlags, mediaType, media.widthMm, media.lengthMm});
    // The line count as four bytes, low byte first: 1000 lines give E8 03 00 00.
    append(out, {int(lines & 0xFF), int((lines >> 8) & 0xFF), int((lines >> 16) & 0xFF), int((lines >> 24) & 0xFF)});
    append(out, {0x00, 0x00}); // starting page; fixed

    append(out, {0x1B, 0x69, 0x4D, options.autoCut ? 0x40 : 0x00}); // various mode: auto cut
    if (options.autoCut)
        append(out, {0x1B, 0x69, 0x41, 0x01}); // cut after every label
    append(out, {0x1B, 0x69, 0x4B, options.autoCut ? 0x08 : 0x00}); // expanded mode: cut at end
    // Only endless tape gets a feed margin: 35 dots go out as 23 00.
    const int margin = media.endless() ? endlessMarginDots : 0;
    append(out, {0x1B, 0x69, 0x64, margin & 0xFF, (margin >> 8) & 0xFF});
    append(out, {0x4D, 0x00}); // no compression

    // Rows go out top to bottom, so row 0 is the leading edge of the label.
    for (int row = 0; row < label.height(); ++row) {
        append(out, {0x67, 0x00, head.bytesPerLine()});
        out.append(rasterLine(label, row, head, media));
    }
    append(out, {0x1A}); // print, then feed
    return out;
}
