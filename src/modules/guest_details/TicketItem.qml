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
    // A ticket's own colour comes from the server and may be faint: high contrast labels the tag
    // in black and keeps the colour as its outline.
    border.width: Theme.highContrast ? 2 : 0
    border.color: tag.textColor

    StaticText {
        textFormat: Text.PlainText
        id: labelText
        objectName: "ticketLabel"
        anchors.fill: parent
        anchors.leftMargin: tag.horizontalPadding
        anchors.rightMargin: tag.horizontalPadding
        text: tag.label
        color: Theme.highContrast ? Theme.palette.textPrimary : tag.textColor
        font.family: Theme.current.fontFamily
        font.pixelSize: tag.large ? 15 : 12
        font.weight: Font.Bold
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        maximumLineCount: 1
        elide: Text.ElideRight
    }
}
