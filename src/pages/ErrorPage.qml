import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QuorvelCheckin

// The error screen for unknown routes and missing route arguments.
Page {
    id: page
    // The screen's name for a screen reader (a page is read as a tab of the window).
    title: L10n.tr("NAVIGATION.ERROR_PAGE_TITLE", L10n.revision)
    objectName: "errorPage"

    background: Rectangle { color: Theme.palette.background }
    header: ToolBar {
        background: Rectangle { color: Theme.current.appBarBackground }
        Label {
            textFormat: Text.PlainText
            anchors.centerIn: parent
            text: L10n.tr("NAVIGATION.ERROR_PAGE_TITLE", L10n.revision)
            font: Theme.current.appBarTitle
            color: Theme.palette.textPrimary
        }
    }

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 480)
        spacing: 24

        Label {
            textFormat: Text.PlainText
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: L10n.tr("NAVIGATION.ERROR_PAGE_MESSAGE", L10n.revision)
            font: Theme.current.bodyLarge
            color: Theme.palette.textPrimary
        }
        CustomButton {
            objectName: "errorBack"
            Layout.fillWidth: true
            backgroundColor: Theme.palette.accentColor
            textColor: Theme.palette.background
            disableBorder: true
            label: L10n.tr("NAVIGATION.ERROR_PAGE_BACK_BUTTON", L10n.revision)
            onClicked: Navigation.navigateToNamedRouteAndRemoveAllPreviousRoutes("/")
        }
    }
}
