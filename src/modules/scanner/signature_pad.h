#pragma once

#include <QByteArray>
#include <QList>
#include <QPointF>
#include <QPolygonF>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

class QPainter;

// A surface the guest signs on with the mouse, a pen or a finger (touch arrives as mouse events).
// The item itself is transparent; the view puts its own background behind it. The drawing is a
// list of strokes in item coordinates and can be exported as a PNG on white.
class SignaturePad : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool hasCompletedStroke READ hasCompletedStroke NOTIFY hasCompletedStrokeChanged)
    Q_PROPERTY(bool isEmpty READ isEmpty NOTIFY drawingChanged)
public:
    static constexpr qreal penWidth = 2.0;

    explicit SignaturePad(QQuickItem *parent = nullptr);

    // True once a stroke has been drawn to its end (press, move, release) since the last clear.
    bool hasCompletedStroke() const { return _hasCompletedStroke; }
    bool isEmpty() const { return _strokes.isEmpty(); }
    QList<QPolygonF> strokes() const { return _strokes; }

    Q_INVOKABLE void clear();
    // Adds one finished stroke as if it had been drawn; fewer than two points draw nothing.
    Q_INVOKABLE void addStroke(const QList<QPointF> &points);

    // The drawing at the item's size: black pen on white.
    QByteArray toPngBytes() const;
    // "data:image/png;base64," followed by the standard Base64 of toPngBytes().
    Q_INVOKABLE QString toDataUrl() const;

    void paint(QPainter *painter) override;

Q_SIGNALS:
    // Any change of the drawing: a point added, a stroke finished, the pad cleared.
    void drawingChanged();
    void strokeCompleted();
    void hasCompletedStrokeChanged();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseUngrabEvent() override;

private:
    void drawStrokes(QPainter *painter) const;
    void finishStroke();

    QList<QPolygonF> _strokes;
    // The stroke under the pointer, between press and release.
    bool _drawing = false;
    bool _hasCompletedStroke = false;
};
