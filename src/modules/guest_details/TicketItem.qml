import QtQuick
import QuorvelCheckin

// One ticket tag: the label centred on a rounded box, one line, cut with an ellipsis. Small on
// list cards and scan panels, large on the person details sheet.
Rectangle {
    id: tag
    property string label
    property bool large: false
    property color textColor: Theme.palette.accentColor

    readonly property real horizontalPadding: large ? 14 : 8
    readonly property real maximumWidth: large ? 260 : 150

    implicitWidth: Math.min(maximumWidth, labelText.implicitWidth + 2 * horizontalPadding)
    implicitHeight: large ? 36 : 24
    width: implicitWidth
    height: implicitHeight
    radius: large ? 8 : 6
    color: Theme.palette.backgroundTicket

    StaticText {
        textFormat: Text.PlainText
        id: labelText
        objectName: "ticketLabel"
        anchors.fill: parent
        anchors.leftMargin: tag.horizontalPadding
        anchors.rightMargin: tag.horizontalPadding
        text: tag.label
        color: tag.textColor
        font.family: Theme.current.fontFamily
        font.pixelSize: tag.large ? 15 : 12
        font.weight: Font.Bold
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        maximumLineCount: 1
        elide: Text.ElideRight
    }
}
