import QtQuick
import QtQuick.Controls
import QuorvelCheckin

// Stands in for a screen that is not built yet: its title and route argument.
Page {
    id: page
    // The screen's name for a screen reader (a page is read as a tab of the window).
    title: page.routeTitle
    property string routeTitle
    property string argument

    background: Rectangle { color: Theme.palette.background }
    header: ToolBar {
        background: Rectangle { color: Theme.current.appBarBackground }
        Label {
            textFormat: Text.PlainText
            anchors.centerIn: parent
            text: L10n.tr(page.routeTitle, L10n.revision)
            font: Theme.current.appBarTitle
            color: Theme.palette.textPrimary
        }
    }

    Label {
        textFormat: Text.PlainText
        anchors.centerIn: parent
        text: page.argument
        font: Theme.current.bodyMedium
        color: Theme.palette.secondaryColor
    }
}
