import QtQuick
import QtQuick.Controls
import QuorvelCheckin

// A full-width push button with an icon before its label, both centred in the foreground colour.
Button {
    id: control
    property var tapAction
    property string label
    property string iconName: "person"
    property int iconSize: 24
    property color backgroundColor: Theme.palette.textScanner
    property color foregroundColor: Theme.palette.errorColor

    implicitHeight: 48
    flat: true
    text: label

    contentItem: Item {
        implicitWidth: row.implicitWidth
        implicitHeight: row.implicitHeight
        Row {
            id: row
            anchors.centerIn: parent
            spacing: 8
            Icon {
                objectName: "buttonIcon"
                anchors.verticalCenter: parent.verticalCenter
                name: control.iconName
                size: control.iconSize
                color: control.foregroundColor
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: control.label
                textFormat: Text.PlainText
                font.family: Theme.current.fontFamily
                font.pixelSize: 15
                font.weight: Font.Bold
                color: control.foregroundColor
            }
        }
    }
    background: Rectangle {
        radius: 8
        color: control.backgroundColor
    }

    onClicked: if (typeof tapAction === "function") tapAction()
}
