/*
 * Checks the QL raster path end to end: QlRaster::encode turns a grey label image into a command
 * stream, and decodeQlStream parses it back so each command, flag and raster line can be compared.
 * rasterLine is also tested on its own for which pin of the head a pixel lands on. QlLabelRenderer
 * is checked for its plain 128 threshold, for where the one-page PDF from squareOnTheRight lands
 * on endless and die-cut labels, and for the documents and pages it refuses with StationException.
 * Each test slot pairs with a _data slot whose rows QFETCH reads in column order.
 */
#include "base/exceptions.h"
#include "label_fixtures.h"
#include "platform/brother_ql/ql_label_renderer.h"
#include "platform/brother_ql/ql_raster.h"
#include "ql_stream_decoder.h"

#include <QTest>

// Registering both types lets QTest::addColumn and QFETCH carry them as row data; without it the
// data slots do not compile.
Q_DECLARE_METATYPE(QlHead)
Q_DECLARE_METATYPE(QlMedia)

namespace {
// Endless media carry a zero second field. Die-cut media carry a length in dots that the image
// height must match exactly, as the 270 and 272 rows against 271 show below. The last field
// matches the pin that the placement rows give for each tape's right edge.
const QlMedia endless62{62, 0, 696, 0, 12};
const QlMedia dieCut62x29{62, 29, 696, 271, 12};
const QlMedia dieCut29x90{29, 90, 306, 991, 6};
const QlMedia endless102{102, 0, 1164, 0, 56};

// Byte 255 is white in Format_Grayscale8, so the label starts with no dots; the tests then set
// single bytes to 0 for black.
QImage whiteLabel(int width, int height)
{
    QImage image(width, height, QImage::Format_Grayscale8);
    image.fill(255);
    return image;
}

// The buffer and the document are both children of parent, so the buffer stays open as long as the
// document can read it, and both go when parent does.
QPdfDocument *loadedDocument(const QByteArray &pdf, QObject *parent)
{
    auto *buffer = new QBuffer(parent);
    buffer->setData(pdf);
    buffer->open(QIODevice::ReadOnly);
    auto *document = new QPdfDocument(parent);
    document->load(buffer);
    return document;
}

// A 72 x 36 pt page (300 x 150 dots at 300 dpi) whose right half is a black square.
QByteArray squareOnTheRight()
{
    // fillRect covers x 36 to 72 pt of the 72 pt width, so at 300 dpi dots 150 to 299 of every row
    // are black.
    return pdfPage(QSizeF(72, 36), [](QPainter &painter) { painter.fillRect(QRectF(36, 0, 36, 36), Qt::black); });
}
} // namespace

class TestQlRaster : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void encodesTheCommandStream_data()
    {
        QTest::addColumn<QlHead>("head");
        QTest::addColumn<QlMedia>("media");
        QTest::addColumn<bool>("autoCut");
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("flags");
        QTest::addColumn<int>("mediaType");
        QTest::addColumn<int>("margin");
        // Endless rows expect information flags 0x86, media type 0x0A and a margin of 35. Die-cut
        // rows expect 0x8E, 0x0B and a margin of 0, so these follow from whether the media has a
        // length, not from the cut option.
        QTest::newRow("62 mm endless, auto cut") << QlHead::narrow() << endless62 << true << 300 << 0x86 << 0x0A << 35;
        QTest::newRow("62 mm endless, no cut") << QlHead::narrow() << endless62 << false << 7 << 0x86 << 0x0A << 35;
        QTest::newRow("62 x 29 mm die-cut") << QlHead::narrow() << dieCut62x29 << true << 271 << 0x8E << 0x0B << 0;
        QTest::newRow("29 x 90 mm die-cut, no cut") << QlHead::narrow() << dieCut29x90 << false << 991 << 0x8E << 0x0B << 0;
        // 70000 is above 65535, so the raster line count in the print information needs more than
        // two bytes.
        QTest::newRow("102 mm endless on the wide head") << QlHead::wide() << endless102 << true << 70000 << 0x86 << 0x0A << 35;
    }
    void encodesTheCommandStream()
    {
        QFETCH(QlHead, head);
        QFETCH(QlMedia, media);
        QFETCH(bool, autoCut);
        QFETCH(int, lines);
        QFETCH(int, flags);
        QFETCH(int, mediaType);
        QFETCH(int, margin);

        // The image width must equal dotsAcross and, for die-cut media, the height must equal the
        // label length; the 271 and 991 rows use exactly those.
        const QByteArray stream = QlRaster::encode(whiteLabel(media.dotsAcross, lines), head, media, QlJobOptions{autoCut});
        const QlDecodedPage page = decodeQlStream(stream);

        QVERIFY2(page.error.isEmpty(), qPrintable(page.error));
        // The cut command appears only when autoCut is set, and then between various mode and
        // expanded mode.
        QStringList order{"invalidate", "initialise", "raster mode", "print information", "various mode"};
        if (autoCut)
            order << "cut every";
        order << "expanded mode" << "margin" << "compression" << "raster" << "print with feeding";
        QCOMPARE(page.commands, order);
        QCOMPARE(page.invalidateBytes, head.invalidateBytes);
        QCOMPARE(page.infoFlags, flags);
        QCOMPARE(page.mediaType, mediaType);
        QCOMPARE(page.widthMm, media.widthMm);
        QCOMPARE(page.lengthMm, media.lengthMm);
        // 70000 lines needs the third byte of the count: it is little-endian over all four.
        QCOMPARE(page.rasterCount, quint32(lines));
        QCOMPARE(page.lines.size(), lines);
        QCOMPARE(page.startingPage, 0);
        // autoCut switches three things together: bit 0x40 of various mode, cutting every 1 label,
        // and bit 0x08 of expanded mode. cutEvery reads -1 when no cut command was sent.
        QCOMPARE(page.variousMode, autoCut ? 0x40 : 0x00);
        QCOMPARE(page.cutEvery, autoCut ? 1 : -1);
        QCOMPARE(page.expandedMode, autoCut ? 0x08 : 0x00);
        QCOMPARE(page.margin, margin);
        QCOMPARE(page.compression, 0);
        QCOMPARE(page.bytesPerLine, head.pins / 8);
        QCOMPARE(page.printCommand, 0x1A);
        // The terms follow the command order: the invalidate bytes, then 2, 4, 13 and 4, then 4
        // for the cut, then 4, 5 and 2. That makes the header invalidateBytes + 34 without a cut
        // and + 38 with one. Each raster line adds 3 bytes to its data, and the closing print
        // command is 1 byte.
        QCOMPARE(stream.size(), head.invalidateBytes + 2 + 4 + 13 + 4 + (autoCut ? 4 : 0) + 4 + 5 + 2
                                    + lines * (3 + head.bytesPerLine()) + 1);
    }

    // Worked out by hand from the head's pin order: the line starts at the far side of the head,
    // so the label's left edge is the last printable pin, `offset` pins in from the line's start.
    void placesDotsWhereTheHeadPrintsThem_data()
    {
        QTest::addColumn<QlHead>("head");
        QTest::addColumn<QlMedia>("media");
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("byteIndex");
        QTest::addColumn<int>("mask");
        // The pin is byteIndex * 8 plus the bit's place counted from the high end. Here 88 * 8 + 3
        // = 707 for mask 0x10, which is offset 12 plus 695 dots. So image x lands on pin offset +
        // dotsAcross - 1 - x, and the line comes out mirrored.
        QTest::newRow("62 mm, left edge") << QlHead::narrow() << endless62 << 0 << 88 << 0x10;    // pin 707
        QTest::newRow("62 mm, right edge") << QlHead::narrow() << endless62 << 695 << 1 << 0x08;  // pin 12
        // The same rule on 29 mm: 38 * 8 + 7 = 311 = 6 + 305, and x 305 lands on pin 6, which is
        // bit 0x02 of byte 0.
        QTest::newRow("29 mm, left edge") << QlHead::narrow() << dieCut29x90 << 0 << 38 << 0x01;  // pin 311
        QTest::newRow("29 mm, right edge") << QlHead::narrow() << dieCut29x90 << 305 << 0 << 0x02; // pin 6
        // On the wide head the offset is 56: 152 * 8 + 3 = 1219 = 56 + 1163, and x 1163 lands on
        // pin 56, the top bit of byte 7.
        QTest::newRow("102 mm, left edge") << QlHead::wide() << endless102 << 0 << 152 << 0x10;   // pin 1219
        QTest::newRow("102 mm, right edge") << QlHead::wide() << endless102 << 1163 << 7 << 0x80; // pin 56
    }
    void placesDotsWhereTheHeadPrintsThem()
    {
        QFETCH(QlHead, head);
        QFETCH(QlMedia, media);
        QFETCH(int, x);
        QFETCH(int, byteIndex);
        QFETCH(int, mask);
        // Endless media take any height, so two lines are enough; a die-cut label must be exactly
        // lengthDots tall or encode throws.
        QImage label = whiteLabel(media.dotsAcross, media.endless() ? 2 : media.lengthDots);
        label.scanLine(1)[x] = 0;

        QByteArray expected(head.bytesPerLine(), '\0');
        expected[byteIndex] = char(mask);
        QCOMPARE(QlRaster::rasterLine(label, 1, head, media), expected);
        QCOMPARE(QlRaster::rasterLine(label, 0, head, media), QByteArray(head.bytesPerLine(), '\0'));
        // The same line inside the whole stream, and read back to the same pixel.
        const QlDecodedPage page = decodeQlStream(QlRaster::encode(label, head, media, {}));
        // value(1) yields an empty array if fewer lines were decoded, so a short stream fails the
        // compare instead of crashing the test.
        QCOMPARE(page.lines.value(1), expected);
        // Reading the pins back from offset across dotsAcross must rebuild the whole image
        // exactly, so the mirroring and the offset undo each other.
        QCOMPARE(page.label(media.offset, media.dotsAcross), label);
    }

    void refusesALabelImageOfTheWrongSize_data()
    {
        QTest::addColumn<QlMedia>("media");
        QTest::addColumn<QSize>("size");
        // One dot off in width, or for die-cut media in length, is enough to be refused.
        QTest::newRow("narrower than the tape") << endless62 << QSize(695, 10);
        QTest::newRow("wider than the tape") << endless62 << QSize(697, 10);
        QTest::newRow("die-cut label too short") << dieCut62x29 << QSize(696, 270);
        QTest::newRow("die-cut label too long") << dieCut62x29 << QSize(696, 272);
        // An invalid QSize gives a null QImage, which must be refused the same way.
        QTest::newRow("no image") << endless62 << QSize();
    }
    void refusesALabelImageOfTheWrongSize()
    {
        QFETCH(QlMedia, media);
        QFETCH(QSize, size);
        const QImage label = size.isValid() ? whiteLabel(size.width(), size.height()) : QImage();
        QVERIFY_THROWS_EXCEPTION(StationException, QlRaster::encode(label, QlHead::narrow(), media, {}));
        // Media wider than the head is refused as well, not written past the line.
        QVERIFY_THROWS_EXCEPTION(StationException, QlRaster::encode(whiteLabel(1164, 5), QlHead::narrow(), endless102, {}));
    }

    // Luminance below 128 is black; nothing in between, and no pattern in flat grey.
    void thresholdsWithoutDithering_data()
    {
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<int>("expected");
        // 127 and 128 sit either side of the cut, so the boundary is exact: below 128 goes to 0,
        // and 128 or more goes to 255.
        QTest::newRow("grey 127") << QColor(127, 127, 127) << 0;
        QTest::newRow("grey 128") << QColor(128, 128, 128) << 255;
        QTest::newRow("red is dark") << QColor(255, 0, 0) << 0;
        QTest::newRow("yellow is light") << QColor(255, 255, 0) << 255;
        QTest::newRow("blue is dark") << QColor(0, 0, 255) << 0;
    }
    void thresholdsWithoutDithering()
    {
        QFETCH(QColor, colour);
        QFETCH(int, expected);
        // A flat RGB32 colour must come back as a Grayscale8 image of one value; any dither
        // pattern would break the exact compare.
        QImage flat(64, 16, QImage::Format_RGB32);
        flat.fill(colour);
        QImage uniform(64, 16, QImage::Format_Grayscale8);
        uniform.fill(expected);
        QCOMPARE(QlLabelRenderer::threshold(flat), uniform);
    }

    // Where the page lands on the label: the page is 300 x 150 dots at 300 dpi with a black square
    // over its right half.
    void placesThePageOnTheLabel_data()
    {
        QTest::addColumn<QlMedia>("media");
        QTest::addColumn<LabelPrintMode>("mode");
        QTest::addColumn<LabelAlign>("align");
        QTest::addColumn<LabelOrientation>("orientation");
        QTest::addColumn<QSize>("labelSize");
        QTest::addColumn<QRect>("black");
        const auto portrait = LabelOrientation::PORTRAIT;
        const auto landscape = LabelOrientation::LANDSCAPE;
        // At 300 dpi the 72 x 36 pt page is 300 x 150 dots. Original size keeps that, so on the
        // 696-dot tape aligned left the black half starts at x 150, and the label is as long as
        // the page.
        QTest::newRow("original, left") << endless62 << LabelPrintMode::ORIGINAL << LabelAlign::LEFT << portrait << QSize(696, 150)
                                        << QRect(150, 0, 150, 150);
        // Centred: (696 - 300) / 2 = 198, so the black half starts at 198 + 150 = 348.
        QTest::newRow("original, centre") << endless62 << LabelPrintMode::ORIGINAL << LabelAlign::CENTER << portrait
                                          << QSize(696, 150) << QRect(198 + 150, 0, 150, 150);
        // The label stays 150 dots long and the black half 150 wide, so the page is not enlarged
        // here. Aligned right, the page starts at 396 and its black half at 546, which is 696 -
        // 150.
        QTest::newRow("scale, right") << endless62 << LabelPrintMode::SCALE << LabelAlign::RIGHT << portrait << QSize(696, 150)
                                      << QRect(696 - 150, 0, 150, 150);
        // A quarter turn clockwise: the page's right half comes to lie lower down the tape.
        QTest::newRow("original, landscape") << endless62 << LabelPrintMode::ORIGINAL << LabelAlign::LEFT << landscape
                                             << QSize(696, 300) << QRect(0, 150, 150, 150);
        // The die-cut label keeps its own 271-dot length whatever the page height, and the 150-dot
        // page sits at its top, so the black starts at y 0.
        QTest::newRow("original on a die-cut label starts at its top")
            << dieCut62x29 << LabelPrintMode::ORIGINAL << LabelAlign::LEFT << portrait << QSize(696, 271) << QRect(150, 0, 150, 150);
        // Fitting to endless tape scales by 696 / 300: the 150-dot height becomes 348, and the
        // black half becomes 348 dots wide, starting at x 348.
        QTest::newRow("fit to endless tape: its width") << endless62 << LabelPrintMode::FIT_TO_PAPER << LabelAlign::CENTER << portrait
                                                        << QSize(696, 348) << QRect(348, 0, 348, 348);
        QTest::newRow("fit to page, the same") << endless62 << LabelPrintMode::FIT_TO_PAGE << LabelAlign::LEFT << portrait
                                               << QSize(696, 348) << QRect(348, 0, 348, 348);
        // 72 x 36 pt into 696 x 271 dots: the length decides (scale 271/36), 542 dots wide, centred.
        QTest::newRow("fit to a die-cut label, centred") << dieCut62x29 << LabelPrintMode::FIT_TO_PAPER << LabelAlign::CENTER
                                                         << portrait << QSize(696, 271) << QRect(77 + 271, 0, 271, 271);
        // The fitted page is 542 dots wide. Aligned left, its black half starts at 271, half of
        // 542; aligned right, the page ends at the tape edge, so the black starts at 696 - 271.
        QTest::newRow("fit to a die-cut label, left") << dieCut62x29 << LabelPrintMode::FIT_TO_PAPER << LabelAlign::LEFT << portrait
                                                      << QSize(696, 271) << QRect(271, 0, 271, 271);
        QTest::newRow("fit to a die-cut label, right") << dieCut62x29 << LabelPrintMode::FIT_TO_PAPER << LabelAlign::RIGHT
                                                       << portrait << QSize(696, 271) << QRect(696 - 271, 0, 271, 271);
    }
    void placesThePageOnTheLabel()
    {
        QFETCH(QlMedia, media);
        QFETCH(LabelPrintMode, mode);
        QFETCH(LabelAlign, align);
        QFETCH(LabelOrientation, orientation);
        QFETCH(QSize, labelSize);
        QFETCH(QRect, black);
        QObject owner;
        // owner parents the buffer and the document, so both are freed when the slot returns, even
        // after a failed check.
        QPdfDocument *document = loadedDocument(squareOnTheRight(), &owner);

        // QlRenderOptions takes mode, alignment and orientation in that order, and page 0 is the
        // only page.
        const QImage label = QlLabelRenderer::render(*document, 0, media, QlRenderOptions{mode, align, orientation});

        QCOMPARE(label.size(), labelSize);
        QCOMPARE(blackBox(label), black);
        // Only black and white come out.
        for (int y = 0; y < label.height(); ++y)
            for (int x = 0; x < label.width(); ++x)
                QVERIFY(label.constScanLine(y)[x] == 0 || label.constScanLine(y)[x] == 255);
    }

    void refusesWhatItCannotRender()
    {
        QObject owner;
        // The 29 bytes are the whole literal: a PDF header with no body behind it, which must
        // throw.
        QPdfDocument *garbage = loadedDocument(QByteArray("%PDF-1.4 this is no document\n", 29), &owner);
        QVERIFY_THROWS_EXCEPTION(StationException, QlLabelRenderer::render(*garbage, 0, endless62, {}));
        QPdfDocument *onePage = loadedDocument(squareOnTheRight(), &owner);
        // Page 1 is one past the only page and -1 lies before it; both must throw instead of
        // rendering.
        QVERIFY_THROWS_EXCEPTION(StationException, QlLabelRenderer::render(*onePage, 1, endless62, {}));
        QVERIFY_THROWS_EXCEPTION(StationException, QlLabelRenderer::render(*onePage, -1, endless62, {}));
        // A page that would print as metres of tape is refused, not sent.
        QPdfDocument *tall = loadedDocument(pdfPage(QSizeF(20, 3000), [](QPainter &) {}), &owner);
        // At 300 dpi a 3000 pt page would be 12500 dots long, and render refuses it even though
        // the page is blank.
        QVERIFY_THROWS_EXCEPTION(StationException, QlLabelRenderer::render(*tall, 0, endless62, {}));
    }
};

// QTEST_MAIN supplies main and the application object; the moc include is needed because the
// Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestQlRaster)
#include "tst_ql_raster.moc"
