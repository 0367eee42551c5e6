import QtQuick
import QuorvelCheckin

// A section heading: a green divider (not above the first section), the title in Roboto Serif,
// the subtitle below it.
Column {
    id: root
    property string title
    property string subtitle
    property bool isFirstHeader: false

    spacing: 4

    Rectangle {
        visible: !root.isFirstHeader
        width: root.width
        height: 1
        color: Theme.palette.accentColor
    }
    Item { width: 1; height: root.isFirstHeader ? 0 : 12 }
    StaticText {
        objectName: "headerTitle"
        width: root.width
        textFormat: Text.PlainText
        text: root.title
        color: Theme.palette.accentColor
        font.family: "Roboto Serif"
        font.weight: Font.Black
        font.pixelSize: 24
        wrapMode: Text.Wrap
    }
    StaticText {
        width: root.width
        textFormat: Text.PlainText
        text: root.subtitle
        color: Theme.palette.accentColor
        font: Theme.current.bodyMedium
        wrapMode: Text.Wrap
    }
}
