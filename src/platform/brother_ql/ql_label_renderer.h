#pragma once

#include "platform/brother_ql/ql_raster.h"
#include "platform/label_printer_driver.h"

#include <QImage>
#include <QString>

class QPdfDocument;

struct QlRenderOptions
{
    LabelPrintMode mode = LabelPrintMode::FIT_TO_PAPER;
    LabelAlign align = LabelAlign::CENTER;
    LabelOrientation orientation = LabelOrientation::PORTRAIT;
};

// Renders a PDF page onto a label at the printer's resolution and turns it into black and white.
// The result is what QlRaster::encode takes: `dotsAcross` wide, die-cut labels their printable
// length long, endless tape as long as the page comes out.
class QlLabelRenderer
{
public:
    // Endless tape stops here (1 m), so a runaway page cannot become a roll's worth of label.
    static constexpr int maxEndlessDots = 11811;

    // `pageIndex` counts from 0. Throws StationException when the page cannot be rendered.
    static QImage render(QPdfDocument &document, int pageIndex, const QlMedia &media, const QlRenderOptions &options);

    // A plain threshold, no dithering: QR codes and barcodes keep their edges. Luminance below 128
    // is black. The result is Format_Grayscale8 holding only 0 and 255.
    static QImage threshold(const QImage &image);
};
