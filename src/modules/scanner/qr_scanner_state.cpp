/*
 * Forwards each camera detection that has codes to the detection stream set as sink, after logging
 * its first value. With no sink, or once the sink has been destroyed (the QPointer then reads
 * null), it is only logged.
 */
#include "qr_scanner_state.h"

#include "detection_stream.h"

QrScannerState::QrScannerState(QObject *parent)
    : QObject(parent)
    , Loggable(QStringLiteral("QrScanner"))
{
    log(QStringLiteral("initState()"));
}

void QrScannerState::setSink(DetectionStream *sink)
{
    if (_sink == sink)
        return;
    _sink = sink;
    Q_EMIT sinkChanged();
}

void QrScannerState::onQrCodeDetected(const CameraDetection &detection)
{
    if (detection.isEmpty())
        return;
    log(QStringLiteral("onQrCodeDetected(): displayValue: ") + logValue(detection.firstValue()));
    if (_sink)
        _sink->add(detection);
}
