#pragma once

#include "detection_stream.h"

#include <QElapsedTimer>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QVideoFrame>
#include <QVideoSink>
#include <QtQml/qqmlregistration.h>

// Finds QR and other barcodes in the frames of a video sink (the camera view's). Decoding runs on
// the user-interface thread, so it is kept cheap: large frames are scaled down, and frames that
// arrive while one is waiting are dropped in favour of the newest, at most ~8 decodes a second.
// A frame with at least one code gives one `detected` with all of them; unreadable frames and
// decoding failures are ignored.
class QrFrameDecoder : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVideoSink *videoSink READ videoSink WRITE setVideoSink NOTIFY videoSinkChanged)
public:
    // Frames are decoded no more often than this.
    static constexpr int minIntervalMs = 125;
    // Longer image sides are scaled down to this before decoding.
    static constexpr int maxSide = 1280;

    explicit QrFrameDecoder(QObject *parent = nullptr);

    QVideoSink *videoSink() const { return _sink; }
    void setVideoSink(QVideoSink *sink);

    // The codes found in one image; empty when there is none.
    static CameraDetection decodeImage(const QImage &image);
    // The same for a video frame. Codes need only brightness, so camera formats that carry it
    // apart (the Y plane of YUV) are read directly instead of being converted to colour first.
    static CameraDetection decodeFrame(QVideoFrame frame);

Q_SIGNALS:
    void videoSinkChanged();
    void detected(const CameraDetection &detection);

private:
    void onFrame(const QVideoFrame &frame);
    void decodeWaitingFrame();

    QPointer<QVideoSink> _sink;
    QMetaObject::Connection _frameConnection;
    QVideoFrame _waiting;
    QTimer _timer;
    QElapsedTimer _sinceLastDecode;
};
