import QtQuick

// The new screen fades in.
Transition {
    NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 300; easing.type: Easing.OutCubic }
}
