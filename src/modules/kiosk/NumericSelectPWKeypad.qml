import QtQuick
import QuorvelCheckin

// Choosing a PIN twice: the title, the digits typed so far in clear, and the keys. Hardware
// digits, Backspace and Enter work too; everything is decided by the keypad's state.
Item {
    id: root
    property NumericSelectPWKeypadState keypad

    implicitWidth: column.implicitWidth
    implicitHeight: column.implicitHeight
    focus: true

    Keys.onPressed: (event) => {
        if (root.keypad)
            event.accepted = root.keypad.pressHardwareKey(event.key, event.text, event.modifiers)
    }

    Column {
        id: column
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 16
        // The sheet ends at the window's edge; the last row of keys keeps a margin above it.
        bottomPadding: 28

        StaticText {
            objectName: "keypadTitle"
            anchors.horizontalCenter: parent.horizontalCenter
            text: root.keypad ? L10n.tr(root.keypad.titleKey, L10n.revision) : ""
            textFormat: Text.PlainText
            color: "white"
            font.family: Theme.current.fontFamily
            font.pixelSize: 20
            font.bold: true
        }
        StaticText {
            objectName: "keypadDisplay"
            anchors.horizontalCenter: parent.horizontalCenter
            text: root.keypad ? root.keypad.display : ""
            textFormat: Text.PlainText
            color: root.keypad ? root.keypad.displayColor : "white"
            font.family: Theme.current.fontFamily
            font.pixelSize: 28
            font.bold: true
        }
        KeypadGrid {
            anchors.horizontalCenter: parent.horizontalCenter
            keys: root.keypad ? root.keypad.keys : []
            onKeyPressed: (key) => root.keypad.press(key)
        }
    }
}
