import QtQuick

// The new screen slides in from one full screen height below its place.
Transition {
    property real distance: 0

    NumberAnimation { property: "y"; from: distance; to: 0; duration: 300; easing.type: Easing.OutCubic }
}
