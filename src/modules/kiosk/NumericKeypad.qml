import QtQuick
import QuorvelCheckin

// Unlocking with the PIN: one "X" per typed digit, never the digits, and the keys. Hardware
// digits, Backspace and Delete work too; the comparison happens in the keypad's state. After too
// many wrong PINs the keys rest for a while, and the time left shows under the display.
Item {
    id: root
    property NumericKeypadState keypad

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
            objectName: "keypadDisplay"
            anchors.horizontalCenter: parent.horizontalCenter
            text: root.keypad ? root.keypad.display : ""
            textFormat: Text.PlainText
            color: root.keypad ? root.keypad.displayColor : "white"
            font.family: Theme.current.fontFamily
            font.pixelSize: 28
            font.bold: true
        }
        // After too many wrong PINs: a lock and the time until the keys work again, in any
        // language.
        Row {
            objectName: "keypadWait"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: root.keypad !== null && root.keypad.waitSeconds > 0
            spacing: 8
            Icon {
                anchors.verticalCenter: parent.verticalCenter
                name: "lock"
                size: 24
                color: "white"
            }
            StaticText {
                objectName: "keypadWaitText"
                anchors.verticalCenter: parent.verticalCenter
                text: root.keypad ? root.keypad.waitText : ""
                textFormat: Text.PlainText
                color: "white"
                font.family: Theme.current.fontFamily
                font.pixelSize: 24
                font.bold: true
            }
        }
        KeypadGrid {
            anchors.horizontalCenter: parent.horizontalCenter
            keys: root.keypad ? root.keypad.keys : []
            onKeyPressed: (key) => root.keypad.press(key)
        }
    }
}
