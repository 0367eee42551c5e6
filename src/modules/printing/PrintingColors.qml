import QtQuick
import QuorvelCheckin

// The colours of the printing screens, taken from the palette in force (light or dark).
QtObject {
    readonly property color background: Theme.palette.background
    readonly property color accentColor: Theme.palette.accentColor
    // Borders and quiet marks.
    readonly property color secondaryColor: Theme.palette.dividerColor
    readonly property color textPrimary: Theme.palette.textPrimary
    readonly property color textSecondary: Theme.palette.secondaryColor
}
