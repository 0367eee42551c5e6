/*
 * Records pointer input as polylines and paints them, both on screen and into the exported PNG,
 * through the one drawStrokes routine, so the export matches what the guest saw. A press opens a
 * stroke with one point, each move adds a point, and a release either completes the stroke or
 * drops it when it never reached a second point. finishStroke raises hasCompletedStroke, from a
 * release or from addStroke, and only clear lowers it again.
 */
#include "signature_pad.h"

#include <QBuffer>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>

namespace {
QPen signaturePen()
{
    QPen pen(Qt::black, SignaturePad::penWidth);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    return pen;
}
} // namespace

SignaturePad::SignaturePad(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    // Only the left button starts a stroke; touch reaches the item as mouse events with the left
    // button.
    setAcceptedMouseButtons(Qt::LeftButton);
    setAntialiasing(true);
    // Signing must not scroll or swipe whatever the pad sits in.
    setKeepMouseGrab(true);
}

void SignaturePad::clear()
{
    // Signals only a real change: clearing an empty pad that has no completed stroke emits
    // nothing.
    const bool hadDrawing = !_strokes.isEmpty();
    _strokes.clear();
    _drawing = false;
    if (hadDrawing) {
        update();
        Q_EMIT drawingChanged();
    }
    if (_hasCompletedStroke) {
        _hasCompletedStroke = false;
        Q_EMIT hasCompletedStrokeChanged();
    }
}

void SignaturePad::addStroke(const QList<QPointF> &points)
{
    if (points.size() < 2)
        return;
    // Stops the stroke under the pointer from taking further moves, since _strokes.last() is now
    // the added stroke.
    _drawing = false;
    _strokes.append(QPolygonF(points));
    update();
    Q_EMIT drawingChanged();
    finishStroke();
}

void SignaturePad::finishStroke()
{
    Q_EMIT strokeCompleted();
    if (!_hasCompletedStroke) {
        _hasCompletedStroke = true;
        Q_EMIT hasCompletedStrokeChanged();
    }
}

void SignaturePad::drawStrokes(QPainter *painter) const
{
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(signaturePen());
    painter->setBrush(Qt::NoBrush);
    // Skips a one-point stroke, such as one just pressed that has not moved yet.
    for (const QPolygonF &stroke : _strokes)
        if (stroke.size() > 1)
            painter->drawPolyline(stroke);
}

void SignaturePad::paint(QPainter *painter)
{
    drawStrokes(painter);
}

QByteArray SignaturePad::toPngBytes() const
{
    // Rounds the item's size and keeps it at least 1×1, so a pad with no size yet still yields a
    // white PNG.
    const QSize size(qMax(1, qRound(width())), qMax(1, qRound(height())));
    QImage image(size, QImage::Format_RGB32);
    // RGB32 has no alpha channel; filling it white first gives the export the opaque background
    // the item itself lacks.
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        drawStrokes(&painter);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QString SignaturePad::toDataUrl() const
{
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(toPngBytes().toBase64());
}

void SignaturePad::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    _drawing = true;
    _strokes.append(QPolygonF{event->position()});
    // A single point leaves no mark, so the drawing only changes with the first move.
    event->accept();
}

void SignaturePad::mouseMoveEvent(QMouseEvent *event)
{
    if (!_drawing)
        return;
    QPolygonF &stroke = _strokes.last();
    // A repeated position is dropped, so consecutive points of a stroke always differ.
    if (stroke.last() == event->position())
        return;
    stroke.append(event->position());
    update();
    Q_EMIT drawingChanged();
}

void SignaturePad::mouseReleaseEvent(QMouseEvent *event)
{
    if (!_drawing)
        return;
    // A press and release without a move still make a stroke when the release lands elsewhere: a
    // press at (10,10) and a release at (40,10) give a two-point line.
    if (_strokes.last().size() < 2 && _strokes.last().constFirst() != event->position()) {
        _strokes.last().append(event->position());
        update();
        Q_EMIT drawingChanged();
    }
    _drawing = false;
    // A tap without movement is no stroke.
    if (_strokes.last().size() < 2) {
        _strokes.removeLast();
        return;
    }
    finishStroke();
}

void SignaturePad::mouseUngrabEvent()
{
    // The pointer was taken away mid-stroke: keep what was drawn, but it is no completed stroke.
    if (_drawing && !_strokes.isEmpty() && _strokes.last().size() < 2)
        _strokes.removeLast();
    _drawing = false;
}
