#pragma once

#include "detection_stream.h"
#include "services/local/logging_service.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

// The camera scanner's logic: hands every detection of the camera view to the host screen's
// stream. It does not interpret codes; the host decides what a detection means.
class QrScannerState : public QObject, private Loggable
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(DetectionStream *sink READ sink WRITE setSink NOTIFY sinkChanged)
public:
    explicit QrScannerState(QObject *parent = nullptr);

    DetectionStream *sink() const { return _sink; }
    void setSink(DetectionStream *sink);

    // One camera frame's codes: the first code's value is logged and the whole detection goes to
    // the sink. A detection without codes is dropped: the host would read it as an empty scan.
    Q_INVOKABLE void onQrCodeDetected(const CameraDetection &detection);

    // Landscape (wider than high) turns the camera view a quarter turn; see QrScanner.qml.
    Q_INVOKABLE static bool isLandscape(qreal width, qreal height) { return width > height; }

Q_SIGNALS:
    void sinkChanged();

private:
    QPointer<DetectionStream> _sink;
};
