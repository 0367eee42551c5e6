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
        opacity: keyboard.ringOpacity
        readonly property real outset: root.gap + 2 * root.lineWidth
        // Kept inside the window: a control at its edge (the navigation bar) is ringed inside.
        readonly property real ringLeft: Math.max(0, keyboard.ringRect.x - outset)
        readonly property real ringTop: Math.max(0, keyboard.ringRect.y - outset)
        readonly property real ringRight: Math.min(parent ? parent.width : 0, keyboard.ringRect.x + keyboard.ringRect.width + outset)
        readonly property real ringBottom: Math.min(parent ? parent.height : 0, keyboard.ringRect.y + keyboard.ringRect.height + outset)
        x: ringLeft
        y: ringTop
        width: ringRight - ringLeft
        height: ringBottom - ringTop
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
