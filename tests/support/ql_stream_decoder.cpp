/*
 * Reads a QL raster command stream back into a QlDecodedPage and draws its raster lines as an
 * image. decodeQlStream moves one cursor through the bytes. It takes leading zero bytes as an
 * invalidate, then reads commands by their first byte, storing each field and appending each
 * command's name to commands in order. The stream must end with a print command as its very last
 * byte. Any other byte, a short command or trailing bytes set error, with the cursor position, on
 * the page parsed so far. label() then renders the collected lines.
 */
#include "ql_stream_decoder.h"

namespace {
// QByteArray::at yields a char, which may be signed; the cast gives 0..255, so the comparisons
// below with values of 0x80 and above hold.
int at(const QByteArray &bytes, qsizetype index)
{
    return static_cast<unsigned char>(bytes.at(index));
}
} // namespace

// Each raster line becomes one image row. Pins past the end of a shorter line stay white.
QImage QlDecodedPage::label(int offset, int dots) const
{
    QImage image(dots, int(lines.size()), QImage::Format_Grayscale8);
    image.fill(255);
    for (int y = 0; y < lines.size(); ++y) {
        const QByteArray &line = lines.at(y);
        for (int x = 0; x < dots; ++x) {
            // Pins run right to left across the image, which mirrors the label back. For example,
            // offset 3 and dots 10 give pin 12 at x 0 and pin 3 at x 9.
            const int pin = offset + (dots - 1 - x);
            // The first pin of a byte is its most significant bit. For pin 12 this is byte 1 with
            // mask 0x80 >> 4 = 0x08.
            if (pin / 8 < line.size() && (at(line, pin / 8) & (0x80 >> (pin % 8))))
                image.scanLine(y)[x] = 0;
        }
    }
    return image;
}

QlDecodedPage decodeQlStream(const QByteArray &stream)
{
    QlDecodedPage page;
    qsizetype pos = 0;
    // Returns a copy of the page as parsed so far, so the fields read before the failure remain
    // visible to the test.
    auto fail = [&page, &pos](const QString &why) {
        page.error = QStringLiteral("at byte %1: %2").arg(pos).arg(why);
        return page;
    };
    // True when at least count bytes remain from the cursor on.
    auto need = [&stream, &pos](qsizetype count) { return stream.size() - pos >= count; };

    while (pos < stream.size() && stream.at(pos) == '\0')
        ++pos;
    // Counts only the zero bytes before the first command; zeros later in the stream are read as
    // commands or data.
    page.invalidateBytes = int(pos);
    if (pos > 0)
        page.commands.append(QStringLiteral("invalidate"));

    while (pos < stream.size()) {
        const int byte = at(stream, pos);
        if (byte == 0x1B) {
            if (!need(2))
                return fail(QStringLiteral("short ESC command"));
            const int second = at(stream, pos + 1);
            if (second == 0x40) {
                page.commands.append(QStringLiteral("initialise"));
                pos += 2;
                continue;
            }
            // Apart from ESC @, only the ESC i family is accepted, and it needs its third byte.
            if (second != 0x69 || !need(3))
                return fail(QStringLiteral("unknown ESC command"));
            const int command = at(stream, pos + 2);
            // The cursor now stands on the first parameter byte of the ESC i command.
            pos += 3;
            switch (command) {
            case 0x61:
                // Only the parameter 0x01 is accepted.
                if (!need(1) || at(stream, pos) != 0x01)
                    return fail(QStringLiteral("not raster mode"));
                page.commands.append(QStringLiteral("raster mode"));
                pos += 1;
                break;
            case 0x7A:
                if (!need(10))
                    return fail(QStringLiteral("short print information"));
                page.infoFlags = at(stream, pos);
                page.mediaType = at(stream, pos + 1);
                page.widthMm = at(stream, pos + 2);
                page.lengthMm = at(stream, pos + 3);
                // Little-endian 32-bit count. For example, bytes 10 02 00 00 give 0x0210, which is
                // 528.
                page.rasterCount = quint32(at(stream, pos + 4)) | quint32(at(stream, pos + 5)) << 8
                    | quint32(at(stream, pos + 6)) << 16 | quint32(at(stream, pos + 7)) << 24;
                page.startingPage = at(stream, pos + 8);
                // The tenth parameter byte must be zero.
                if (at(stream, pos + 9) != 0)
                    return fail(QStringLiteral("print information: last byte not 0"));
                page.commands.append(QStringLiteral("print information"));
                pos += 10;
                break;
            case 0x4D:
                if (!need(1))
                    return fail(QStringLiteral("short various mode"));
                page.variousMode = at(stream, pos++);
                page.commands.append(QStringLiteral("various mode"));
                break;
            case 0x41:
                if (!need(1))
                    return fail(QStringLiteral("short cut every"));
                page.cutEvery = at(stream, pos++);
                page.commands.append(QStringLiteral("cut every"));
                break;
            case 0x4B:
                if (!need(1))
                    return fail(QStringLiteral("short expanded mode"));
                page.expandedMode = at(stream, pos++);
                page.commands.append(QStringLiteral("expanded mode"));
                break;
            case 0x64:
                if (!need(2))
                    return fail(QStringLiteral("short margin"));
                // Little-endian 16 bits. For example, bytes 23 00 give 35.
                page.margin = at(stream, pos) | at(stream, pos + 1) << 8;
                pos += 2;
                page.commands.append(QStringLiteral("margin"));
                break;
            default:
                return fail(QStringLiteral("unknown ESC i command 0x%1").arg(command, 2, 16, QLatin1Char('0')));
            }
            continue;
        }
        if (byte == 0x4D) {
            if (!need(2))
                return fail(QStringLiteral("short compression"));
            page.compression = at(stream, pos + 1);
            page.commands.append(QStringLiteral("compression"));
            pos += 2;
            continue;
        }
        if (byte == 0x67) {
            if (!need(3) || at(stream, pos + 1) != 0x00)
                return fail(QStringLiteral("malformed raster line"));
            const int count = at(stream, pos + 2);
            // Every raster line must match the first line's length; bytesPerLine is -1 until the
            // first line sets it.
            if (page.bytesPerLine >= 0 && count != page.bytesPerLine)
                return fail(QStringLiteral("raster lines of %1 and %2 bytes").arg(page.bytesPerLine).arg(count));
            page.bytesPerLine = count;
            if (!need(3 + count))
                return fail(QStringLiteral("short raster line"));
            page.lines.append(stream.mid(pos + 3, count));
            // A run of consecutive raster lines is listed as a single "raster" command.
            if (page.commands.isEmpty() || page.commands.last() != QStringLiteral("raster"))
                page.commands.append(QStringLiteral("raster"));
            pos += 3 + count;
            continue;
        }
        if (byte == 0x1A || byte == 0x0C) {
            page.printCommand = byte;
            page.commands.append(byte == 0x1A ? QStringLiteral("print with feeding") : QStringLiteral("print"));
            ++pos;
            // The print command must be the last byte; anything after it fails the whole stream.
            if (pos != stream.size())
                return fail(QStringLiteral("bytes after the print command"));
            return page;
        }
        return fail(QStringLiteral("unknown byte 0x%1").arg(byte, 2, 16, QLatin1Char('0')));
    }
    // Reached when the bytes run out without a print command, including an empty stream.
    return fail(QStringLiteral("no print command"));
}
