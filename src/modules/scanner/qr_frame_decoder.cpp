#include "qr_frame_decoder.h"

#include <ZXing/BarcodeFormat.h>
#include <ZXing/ReadBarcode.h>
#include <algorithm>
#include <exception>
#include <utility>

QrFrameDecoder::QrFrameDecoder(QObject *parent)
    : QObject(parent)
{
    _timer.setSingleShot(true);
    connect(&_timer, &QTimer::timeout, this, &QrFrameDecoder::decodeWaitingFrame);
}

void QrFrameDecoder::setVideoSink(QVideoSink *sink)
{
    if (_sink == sink)
        return;
    disconnect(_frameConnection);
    _sink = sink;
    _waiting = {};
    _timer.stop();
    // The sink may report frames from a media thread; the decoder as context queues them onto
    // the user-interface thread.
    if (sink)
        _frameConnection = connect(sink, &QVideoSink::videoFrameChanged, this, &QrFrameDecoder::onFrame);
    Q_EMIT videoSinkChanged();
}

void QrFrameDecoder::onFrame(const QVideoFrame &frame)
{
    if (!frame.isValid())
        return;
    // Only the newest frame waits; older ones are dropped, so work never piles up.
    _waiting = frame;
    if (_timer.isActive())
        return;
    const qint64 since = _sinceLastDecode.isValid() ? _sinceLastDecode.elapsed() : minIntervalMs;
    _timer.start(static_cast<int>(std::max<qint64>(0, minIntervalMs - since)));
}

void QrFrameDecoder::decodeWaitingFrame()
{
    QVideoFrame frame = std::exchange(_waiting, QVideoFrame());
    if (!frame.isValid())
        return;
    _sinceLastDecode.start();
    const CameraDetection detection = decodeFrame(frame);
    if (!detection.isEmpty())
        Q_EMIT detected(detection);
}

namespace {
// The brightness of a mapped frame as a grey image, or a null image when the frame's format does
// not carry it in a form read here. The image shares the frame's memory: use it while mapped.
QImage luminanceOf(const QVideoFrame &frame)
{
    const int width = frame.width();
    const int height = frame.height();
    switch (frame.pixelFormat()) {
    case QVideoFrameFormat::Format_Y8:
    case QVideoFrameFormat::Format_YUV420P:
    case QVideoFrameFormat::Format_YUV422P:
    case QVideoFrameFormat::Format_YV12:
    case QVideoFrameFormat::Format_NV12:
    case QVideoFrameFormat::Format_NV21:
    case QVideoFrameFormat::Format_IMC1:
    case QVideoFrameFormat::Format_IMC2:
    case QVideoFrameFormat::Format_IMC3:
    case QVideoFrameFormat::Format_IMC4:
        // The first plane is one brightness byte per pixel.
        return QImage(frame.bits(0), width, height, frame.bytesPerLine(0), QImage::Format_Grayscale8);
    case QVideoFrameFormat::Format_YUYV:
    case QVideoFrameFormat::Format_UYVY: {
        // Packed pairs of pixels, Y0 U Y1 V or U Y0 V Y1: every second byte is a brightness.
        const int first = frame.pixelFormat() == QVideoFrameFormat::Format_YUYV ? 0 : 1;
        QImage gray(width, height, QImage::Format_Grayscale8);
        for (int y = 0; y < height; ++y) {
            const uchar *in = frame.bits(0) + static_cast<qsizetype>(y) * frame.bytesPerLine(0) + first;
            uchar *out = gray.scanLine(y);
            for (int x = 0; x < width; ++x)
                out[x] = in[2 * x];
        }
        return gray;
    }
    default:
        break;
    }
    const QImage::Format format = QVideoFrameFormat::imageFormatFromPixelFormat(frame.pixelFormat());
    if (format == QImage::Format_Invalid)
        return {};
    return QImage(frame.bits(0), width, height, frame.bytesPerLine(0), format);
}
} // namespace

CameraDetection QrFrameDecoder::decodeFrame(QVideoFrame frame)
{
    if (!frame.isValid())
        return {};
    if (frame.map(QVideoFrame::ReadOnly)) {
        const QImage image = luminanceOf(frame);
        if (!image.isNull()) {
            CameraDetection codes = decodeImage(image);
            frame.unmap();
            return codes;
        }
        frame.unmap();
    }
    // Other formats (textures, JPEG, 16-bit planes) take Qt's own conversion.
    return decodeImage(frame.toImage());
}

CameraDetection QrFrameDecoder::decodeImage(const QImage &image)
{
    if (image.isNull())
        return {};
    QImage scaled = image;
    if (std::max(image.width(), image.height()) > maxSide)
        scaled = image.scaled(maxSide, maxSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    const QImage gray = scaled.convertToFormat(QImage::Format_Grayscale8);

    CameraDetection detection;
    try {
        const ZXing::ImageView view(gray.constBits(), gray.width(), gray.height(), ZXing::ImageFormat::Lum,
                                    static_cast<int>(gray.bytesPerLine()));
        for (const ZXing::Result &result : ZXing::ReadBarcodes(view)) {
            if (!result.isValid())
                continue;
            detection.codes.append(
                CameraCode{QString::fromStdString(result.text()), QString::fromLatin1(ZXing::ToString(result.format()))});
        }
    } catch (const std::exception &) {
        // A frame the reader cannot handle is like a frame without a code.
        return {};
    }
    return detection;
}
