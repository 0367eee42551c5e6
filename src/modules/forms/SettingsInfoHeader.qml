import QtQuick
import QuorvelCheckin

// A small bold heading.
Text {
    textFormat: Text.PlainText
    color: Theme.palette.textPrimary
    font: Theme.current.titleMedium
    wrapMode: Text.Wrap
}
