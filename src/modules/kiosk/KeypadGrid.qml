import QtQuick
import QtQuick.Controls
import QuorvelCheckin

// The twelve round keys of both PIN keypads, three to a row: white labels on white at 12 %.
// Taps never take the keyboard focus, so the keypad keeps its hardware keys.
Grid {
    id: grid
    property var keys: []
    signal keyPressed(string key)

    columns: 3
    spacing: 16

    Repeater {
        model: grid.keys
        delegate: AbstractButton {
            id: key
            objectName: "key_" + modelData
            focusPolicy: Qt.NoFocus
            Accessible.name: modelData === "<" ? L10n.tr("ICON.DELETE_DIGIT", L10n.revision) : modelData === "X" ? L10n.tr("ICON.CLEAR_DIGITS", L10n.revision) : modelData
            implicitWidth: 72
            implicitHeight: 72
            background: Rectangle {
                radius: width / 2
                color: KioskStyle.keyColor
                opacity: key.down ? 0.6 : 1
            }
            contentItem: Text {
                text: modelData
                textFormat: Text.PlainText
                color: "white"
                font.family: Theme.current.fontFamily
                font.pixelSize: 24
                font.bold: true
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
            onClicked: grid.keyPressed(modelData)
        }
    }
}
