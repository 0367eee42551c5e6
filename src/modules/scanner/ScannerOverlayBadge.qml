import QtQuick
import QuorvelCheckin

// The green badge at the top of a success panel.
Rectangle {
    id: badge
    property string text

    implicitWidth: label.implicitWidth + 28
    implicitHeight: label.implicitHeight + 10
    radius: 8
    color: Theme.palette.successColor

    StaticText {
        id: label
        objectName: "badgeText"
        anchors.centerIn: parent
        text: badge.text
        textFormat: Text.PlainText
        color: Theme.palette.textScanner
        font.family: Theme.current.fontFamily
        font.pixelSize: 15
        font.weight: Font.Bold
        font.letterSpacing: 1
    }
}
