/*
 * Picks the corner the camera hint points into and derives the chevron's angle and the corner's
 * name from it. Construction fixes the corner at top-left, so getArrowAngle gives 1, which the
 * header turns into 45 degrees. Construction and destruction are logged.
 */
#include "camera_position_overlay_state.h"

CameraPositionOverlayState::CameraPositionOverlayState(QObject *parent)
    : QObject(parent)
    , Loggable(QStringLiteral("CameraPositionOverlay"))
{
    log(QStringLiteral("initState()"));
    initOrientation();
}

CameraPositionOverlayState::~CameraPositionOverlayState()
{
    log(QStringLiteral("dispose()"));
}

void CameraPositionOverlayState::initOrientation()
{
    // No way to tell where a desktop's camera is: the top-left corner stands in.
    _corner = LogicalCorner::topLeft;
    log(QStringLiteral("initOrientation(): ") + QStringLiteral("LogicalCorner.") + nameOf(_corner));
}

int CameraPositionOverlayState::getArrowAngle() const
{
    log(QStringLiteral("getArrowAngle()"));
    return arrowAngleFor(_corner);
}

int CameraPositionOverlayState::arrowAngleFor(LogicalCorner corner)
{
    // Eighths of a clockwise turn from pointing left: top-left 1 (45°, up-left), top-right 3
    // (135°), bottom-right 5 (225°), bottom-left 7 (315°).
    switch (corner) {
    case LogicalCorner::topLeft:
        return 1;
    case LogicalCorner::topRight:
        return 3;
    case LogicalCorner::bottomLeft:
        return 7;
    case LogicalCorner::bottomRight:
        return 5;
    }
    // A value outside the four enumerators gets the top-left angle.
    return 1;
}

QString CameraPositionOverlayState::nameOf(LogicalCorner corner)
{
    switch (corner) {
    case LogicalCorner::topLeft:
        return QStringLiteral("topLeft");
    case LogicalCorner::topRight:
        return QStringLiteral("topRight");
    case LogicalCorner::bottomLeft:
        return QStringLiteral("bottomLeft");
    case LogicalCorner::bottomRight:
        return QStringLiteral("bottomRight");
    }
    // A value outside the four enumerators gets an empty name.
    return {};
}
