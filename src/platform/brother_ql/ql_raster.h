#pragma once

#include <QByteArray>
#include <QImage>

// The print head of a QL model: how many pins a raster line drives, and how many zero bytes
// clear a half-received command before a job (the wide head's firmware asks for more).
struct QlHead
{
    int pins = 720;
    int invalidateBytes = 200;
    int bytesPerLine() const { return pins / 8; }

    static QlHead narrow() { return {720, 200}; } // QL-7xx / QL-8xx
    static QlHead wide() { return {1296, 350}; }  // QL-11xx
};

// Where one kind of label sits under the head, in 300 dpi dots.
struct QlMedia
{
    int widthMm = 0;
    int lengthMm = 0;   // 0 for endless tape
    int dotsAcross = 0; // printable dots across the tape
    int lengthDots = 0; // printable length of a die-cut label; 0 for endless tape
    int offset = 0;     // blank pins at the start of each raster line before the printable dots

    bool endless() const { return lengthMm == 0; }
    bool operator==(const QlMedia &) const = default;
};

struct QlJobOptions
{
    bool autoCut = true;
};

// The raster command stream of one page: commands and bytes as the QL raster command reference
// documents them. Pure: nothing here talks to a printer.
class QlRaster
{
public:
    static constexpr int dpi = 300;
    // Feed before and after the print on endless tape (3 mm); die-cut labels have their own.
    static constexpr int endlessMarginDots = 35;

    // `label` is the page as it should appear on the label, read with the leading edge up: exactly
    // `media.dotsAcross` wide, and for die-cut labels exactly `media.lengthDots` high. A pixel whose
    // luminance is below 128 prints black. Throws StationException on a label that does not fit.
    static QByteArray encode(const QImage &label, const QlHead &head, const QlMedia &media, const QlJobOptions &options);

    // One raster line for a row of the label: the printer takes the line starting from the far
    // side of the head, so the row goes in mirrored, behind `media.offset` blank pins.
    static QByteArray rasterLine(const QImage &label, int row, const QlHead &head, const QlMedia &media);
};
