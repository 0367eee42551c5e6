import QtQuick
import QtQuick.Controls
import QuorvelCheckin

// A full-width push button with an icon before its label, both in the foreground colour.
Button {
    id: control
    property var tapAction
    property string label
    property string iconGlyph: "\u263A"
    property int iconSize: 24
    property color backgroundColor: Theme.palette.textScanner
    property color foregroundColor: Theme.palette.errorColor

    implicitHeight: 48
    flat: true
    text: label

    contentItem: Row {
        spacing: 8
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: control.iconGlyph
            font.pixelSize: control.iconSize
            color: control.foregroundColor
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: control.label
            font.family: Theme.current.fontFamily
            font.pixelSize: 15
            font.weight: Font.Bold
            color: control.foregroundColor
        }
    }
    background: Rectangle {
        radius: 8
        color: control.backgroundColor
    }

    onClicked: if (typeof tapAction === "function") tapAction()
}
