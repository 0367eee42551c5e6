import QtQuick
import QuorvelCheckin

// The window's one focus ring: while the keyboard is in use, a ring stands around the control that
// has the focus, above pages and sheets alike. The rules of the keyboard (Enter and the arrows,
// Tab from outside the chain, scrolling into view) live in KeyboardFocusState. One per window,
// anywhere in it.
Item {
    id: root
    readonly property alias keyboardState: keyboard
    // Gap between the control and the ring, and the width of each of its two lines.
    readonly property int gap: 1
    readonly property int lineWidth: 2

    KeyboardFocusState {
        id: keyboard
        window: root.Window.window
    }

    // Two lines, the text colour outside and the background's inside, so the ring shows on any
    // fill: the page, a green or red result panel, a sheet.
    Rectangle {
        id: ring
        objectName: "focusRing"
        // Above the popups' layer, which the window keeps at the top of its content.
        parent: root.Window.contentItem
        z: 1000010
        visible: keyboard.ringTarget !== null
        readonly property real outset: root.gap + 2 * root.lineWidth
        x: keyboard.ringRect.x - outset
        y: keyboard.ringRect.y - outset
        width: keyboard.ringRect.width + 2 * outset
        height: keyboard.ringRect.height + 2 * outset
        radius: (keyboard.ringRadius > 0 ? keyboard.ringRadius : 2) + outset
        color: "transparent"
        border.width: root.lineWidth
        border.color: Theme.palette.textPrimary

        Rectangle {
            anchors.fill: parent
            anchors.margins: root.lineWidth
            radius: parent.radius - root.lineWidth
            color: "transparent"
            border.width: root.lineWidth
            border.color: Theme.palette.background
        }
    }
}
