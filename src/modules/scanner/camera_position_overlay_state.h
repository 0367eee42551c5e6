#pragma once

#include "entities/checkin/check_in_records.h"
#include "services/local/logging_service.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The hint that marks the screen corner where the camera sits: a camera icon and a chevron
// pointing into that corner. The desktop station has no built-in camera to point at, so the
// corner stays top-left and the hint stays fully transparent.
class CameraPositionOverlayState : public QObject, private Loggable
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString corner READ cornerName CONSTANT)
    Q_PROPERTY(bool atLeft READ atLeft CONSTANT)
    Q_PROPERTY(bool atTop READ atTop CONSTANT)
    Q_PROPERTY(qreal arrowRotation READ arrowRotation CONSTANT)
    Q_PROPERTY(qreal opacity READ opacity CONSTANT)
    Q_PROPERTY(int fadeDurationMs READ fadeDurationMs CONSTANT)
public:
    static constexpr int fadeDuration = 2000;

    explicit CameraPositionOverlayState(QObject *parent = nullptr);
    ~CameraPositionOverlayState() override;

    LogicalCorner corner() const { return _corner; }
    QString cornerName() const { return nameOf(_corner); }
    bool atLeft() const { return _corner == LogicalCorner::topLeft || _corner == LogicalCorner::bottomLeft; }
    bool atTop() const { return _corner == LogicalCorner::topLeft || _corner == LogicalCorner::topRight; }
    // The chevron's turn in degrees (clockwise), so that it points into the corner.
    qreal arrowRotation() const { return getArrowAngle() * 45.0; }
    qreal opacity() const { return 0.0; }
    int fadeDurationMs() const { return fadeDuration; }

    // Eighths of a full turn for the chevron, which points left when unturned.
    int getArrowAngle() const;
    static int arrowAngleFor(LogicalCorner corner);
    static QString nameOf(LogicalCorner corner);

private:
    void initOrientation();

    LogicalCorner _corner = LogicalCorner::topLeft;
};
