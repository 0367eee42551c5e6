#include "qr_scanner_state.h"

#include "detection_stream.h"

#include <QVariantMap>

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

void QrScannerState::onQrCodeDetected(const QVariantList &codes)
{
    if (codes.isEmpty())
        return;
    const QString displayValue = codes.first().toMap().value(QStringLiteral("displayValue")).toString();
    log(QStringLiteral("onQrCodeDetected(): displayValue: ") + displayValue);
    if (_sink)
        _sink->add(codes);
}
