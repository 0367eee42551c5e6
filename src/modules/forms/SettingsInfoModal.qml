import QtQuick
import QtQuick.Controls
import QuorvelCheckin

// The content of a help sheet: an information icon and a Markdown text that scrolls.
Flickable {
    id: root
    property string markdown
    // Help texts from translations: every backslash-n pair becomes a line break.
    property bool breakLines: false

    implicitHeight: Math.min(column.implicitHeight, 480)
    contentHeight: column.implicitHeight
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: ScrollBar {}

    Column {
        id: column
        width: root.width
        spacing: 12
        padding: 16

        Icon {
            name: "info_outline"
            size: 28
            color: Theme.palette.accentColor
        }
        StaticText {
            objectName: "helpText"
            width: column.width - 32
            text: root.breakLines ? ControlRules.withLineBreaks(root.markdown) : root.markdown
            textFormat: Text.MarkdownText
            Accessible.name: ControlRules.markdownToPlain(text)
            wrapMode: Text.Wrap
            color: Theme.extras.helpText
            font.family: Theme.current.fontFamily
            font.pixelSize: 15
        }
    }
}
