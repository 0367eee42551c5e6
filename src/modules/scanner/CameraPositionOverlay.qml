import QtQuick
import QtQuick.Shapes
import QuorvelCheckin

// Marks the screen corner where the camera sits with a camera icon and a chevron pointing into
// it. Fills its area; the fade's opacity is fixed at 0 on the desktop, so it is present but never
// seen.
Item {
    id: root

    readonly property color markColor: Theme.palette.successColor
    readonly property int edgeMargin: 12
    readonly property int iconSize: 48
    // The chevron sits nearer to the corner's edges than the camera icon.
    readonly property int chevronOffset: edgeMargin
    readonly property int cameraOffset: edgeMargin + iconSize

    CameraPositionOverlayState {
        id: overlay
    }

    Item {
        id: fade
        objectName: "fade"
        anchors.fill: parent
        opacity: overlay.opacity
        visible: opacity > 0

        Behavior on opacity {
            NumberAnimation { duration: overlay.fadeDurationMs }
        }

        // Camera icon: a body with a lens and a viewfinder bump.
        Item {
            id: camera
            objectName: "cameraIcon"
            width: root.iconSize
            height: root.iconSize
            x: overlay.atLeft ? root.cameraOffset : root.width - width - root.cameraOffset
            y: overlay.atTop ? root.cameraOffset : root.height - height - root.cameraOffset

            Rectangle {
                x: parent.width * 0.32
                y: parent.height * 0.16
                width: parent.width * 0.36
                height: parent.height * 0.16
                radius: 3
                color: root.markColor
            }
            Rectangle {
                x: parent.width * 0.06
                y: parent.height * 0.28
                width: parent.width * 0.88
                height: parent.height * 0.58
                radius: 6
                color: root.markColor

                Rectangle {
                    anchors.centerIn: parent
                    width: parent.height * 0.62
                    height: width
                    radius: width / 2
                    color: "white"

                    Rectangle {
                        anchors.centerIn: parent
                        width: parent.width * 0.6
                        height: width
                        radius: width / 2
                        color: root.markColor
                    }
                }
            }
        }

        // A chevron that points left when unturned, turned into the camera's corner.
        Shape {
            id: chevron
            objectName: "chevron"
            width: root.iconSize
            height: root.iconSize
            x: overlay.atLeft ? root.chevronOffset : root.width - width - root.chevronOffset
            y: overlay.atTop ? root.chevronOffset : root.height - height - root.chevronOffset
            transformOrigin: Item.Center
            rotation: overlay.arrowRotation

            ShapePath {
                strokeColor: root.markColor
                strokeWidth: 6
                fillColor: "transparent"
                capStyle: ShapePath.RoundCap
                joinStyle: ShapePath.RoundJoin
                startX: chevron.width * 0.62
                startY: chevron.height * 0.2
                PathLine { x: chevron.width * 0.32; y: chevron.height * 0.5 }
                PathLine { x: chevron.width * 0.62; y: chevron.height * 0.8 }
            }
        }
    }
}
