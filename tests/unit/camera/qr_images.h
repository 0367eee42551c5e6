#pragma once

#include <QImage>
#include <QPainter>
#include <QString>
#include <QVideoFrame>
#include <QVideoFrameFormat>
#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>
#include <cstring>

// QR codes drawn by zxing's writer, UTF-8 encoded so that umlauts and emoji survive.
inline QImage qrImage(const QString &text, int size)
{
    const ZXing::BitMatrix matrix = ZXing::MultiFormatWriter(ZXing::BarcodeFormat::QRCode)
                                        .setEncoding(ZXing::CharacterSet::UTF8)
                                        .setMargin(8)
                                        .encode(text.toStdString(), size, size);
    QImage image(matrix.width(), matrix.height(), QImage::Format_RGB32);
    for (int y = 0; y < matrix.height(); ++y)
        for (int x = 0; x < matrix.width(); ++x)
            image.setPixel(x, y, matrix.get(x, y) ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
    return image;
}

// A white picture of the given size with the given codes side by side from the left.
inline QImage sceneWith(const QSize &size, const QStringList &texts, int codeSize)
{
    QImage scene(size, QImage::Format_RGB32);
    scene.fill(Qt::white);
    QPainter painter(&scene);
    int x = 20;
    for (const QString &text : texts) {
        painter.drawImage(QPoint(x, 20), qrImage(text, codeSize));
        x += codeSize + 40;
    }
    return scene;
}

// A frame as a camera sink delivers it, filled from a picture: in the picture's own pixel layout,
// or as YUV (brightness from the picture, neutral colour) the way webcams send frames.
inline QVideoFrame videoFrameOf(const QImage &picture,
                                QVideoFrameFormat::PixelFormat pixelFormat = QVideoFrameFormat::Format_BGRA8888)
{
    const QImage rgb = picture.convertToFormat(QImage::Format_ARGB32);
    QVideoFrame frame(QVideoFrameFormat(rgb.size(), pixelFormat));
    if (!frame.map(QVideoFrame::WriteOnly))
        return {};
    const QImage::Format imageFormat = QVideoFrameFormat::imageFormatFromPixelFormat(pixelFormat);
    if (imageFormat != QImage::Format_Invalid) {
        const QImage image = rgb.convertToFormat(imageFormat);
        const int rowBytes = std::min<int>(frame.bytesPerLine(0), static_cast<int>(image.bytesPerLine()));
        for (int y = 0; y < image.height(); ++y)
            std::memcpy(frame.bits(0) + y * frame.bytesPerLine(0), image.constScanLine(y), static_cast<size_t>(rowBytes));
    } else {
        for (int plane = 0; plane < frame.planeCount(); ++plane)
            std::memset(frame.bits(plane), 128, static_cast<size_t>(frame.mappedBytes(plane)));
        const bool packed = pixelFormat == QVideoFrameFormat::Format_YUYV || pixelFormat == QVideoFrameFormat::Format_UYVY;
        const int first = pixelFormat == QVideoFrameFormat::Format_UYVY ? 1 : 0;
        for (int y = 0; y < rgb.height(); ++y) {
            uchar *row = frame.bits(0) + y * frame.bytesPerLine(0);
            for (int x = 0; x < rgb.width(); ++x) {
                const uchar luma = static_cast<uchar>(qGray(rgb.pixel(x, y)));
                if (packed)
                    row[2 * x + first] = luma;
                else
                    row[x] = luma;
            }
        }
    }
    frame.unmap();
    return frame;
}
