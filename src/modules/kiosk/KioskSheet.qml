import QtQuick
import QtQuick.Controls
import QuorvelCheckin

// The sheet of both PIN keypads: dark grey in both themes, not draggable. It takes the keyboard
// while open, so typed digits reach the keypad.
BottomSheet {
    id: sheet
    draggable: false
    focus: true
    // While open, nothing else takes the keyboard: the digits are a PIN.
    onVisibleChanged: KioskModel.setKeypadOpen(sheet, visible)
    Component.onDestruction: KioskModel.setKeypadOpen(sheet, false)

    background: Rectangle {
        color: KioskStyle.sheetColor
        radius: sheet.cornerRadius
        // Only the top corners are round.
        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: sheet.cornerRadius
            color: parent.color
        }
    }
}
