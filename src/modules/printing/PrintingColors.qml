import QtQuick

// The colours of the printing screens, named like the palette's fields so they can be taken
// from it in one place later.
QtObject {
    readonly property color background: "#FFFFFF"
    readonly property color accentColor: "#00C853"
    readonly property color secondaryColor: "#E8EAED"
    readonly property color textPrimary: "#1F1F1F"
    readonly property color textSecondary: "#5F6368"
}
