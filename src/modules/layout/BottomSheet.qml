import QtQuick
import QtQuick.Controls
import QuorvelCheckin

// The standard bottom sheet: modal, rounded, on backgroundModal, padded above the on-screen
// keyboard. It joins the navigator while open, so going back closes it; a swipe down or a tap
// outside closes it too. It takes the keyboard while open (Tab stays inside, Escape closes it), and
// gives the focus back to where it was when it closes.
Popup {
    id: sheet
    default property alias content: holder.data
    property real cornerRadius: 24
    property bool draggable: true
    // The item that had the focus when the sheet opened; null once it is gone.
    property Item returnFocusTo: null
    // The focus goes back only if the sheet still had it: an action that gave it elsewhere (the
    // scanner field after a print) keeps it there.
    property bool returnFocusOnClose: false

    parent: Overlay.overlay
    modal: true
    width: parent ? Math.min(parent.width, 720) : 400
    // Bound explicitly: left to itself the popup keeps the height it first had when its content
    // grows later (a person's sheet filled after it was made).
    height: parent ? Math.min(implicitHeight, parent.height) : implicitHeight
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? parent.height - height : 0
    padding: 0
    bottomPadding: Qt.inputMethod.visible ? Qt.inputMethod.keyboardRectangle.height : 0
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    focus: true

    enter: Transition { NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 150 } }
    exit: Transition { NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 120 } }

    background: Rectangle {
        color: Theme.palette.backgroundModal
        radius: sheet.cornerRadius
        // Only the top corners are round.
        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: sheet.cornerRadius
            color: parent.color
        }
    }

    contentItem: Item {
        implicitHeight: holder.childrenRect.height + 40
        Rectangle {
            id: grip
            // A grip promises a swipe; a sheet that cannot be dragged shows none.
            visible: sheet.draggable
            anchors.horizontalCenter: parent.horizontalCenter
            y: 10
            width: 40
            height: 4
            radius: 2
            color: Theme.palette.textLight
        }
        Item {
            id: holder
            anchors.top: grip.bottom
            anchors.topMargin: 16
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            height: childrenRect.height
        }
        DragHandler {
            enabled: sheet.draggable
            target: null
            xAxis.enabled: false
            onActiveChanged: if (!active && translation.y > 60) sheet.close()
        }
    }

    onAboutToShow: returnFocusTo = parent ? parent.Window.activeFocusItem : null
    onOpened: Navigation.sheetOpened(sheet)
    onAboutToHide: returnFocusOnClose = sheet.activeFocus || !(parent && parent.Window.activeFocusItem)
    onClosed: {
        Navigation.sheetClosed(sheet)
        const back = returnFocusTo
        returnFocusTo = null
        // Nor when closing gave the focus to a control of its own (the kiosk's field as its
        // keypad closes).
        const focused = parent ? parent.Window.activeFocusItem : null
        if (returnFocusOnClose && back && back.visible && back.enabled && (!focused || !focused.activeFocusOnTab))
            back.forceActiveFocus(Qt.PopupFocusReason)
    }
}
