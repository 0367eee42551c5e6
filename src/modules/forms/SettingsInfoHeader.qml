import QtQuick
import QuorvelCheckin

// A small bold heading.
Text {
    color: Theme.palette.textPrimary
    font: Theme.current.titleMedium
    wrapMode: Text.Wrap
}
