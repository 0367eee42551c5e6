import QtQuick
import QuorvelCheckin

// A small bold heading.
StaticText {
    textFormat: Text.PlainText
    color: Theme.palette.textPrimary
    font: Theme.current.titleMedium
    wrapMode: Text.Wrap
}
