import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QuorvelCheckin

// The start screen: a spinner while checking, then the application or the "No Internet" page.
Item {
    id: root

    AppInitializerState {
        id: initializer
    }

    BusyIndicator {
        anchors.centerIn: parent
        running: visible
        visible: initializer.state === AppInitializerState.Checking
        Material.accent: Theme.palette.accentColor
    }

    Loader {
        anchors.fill: parent
        active: initializer.state === AppInitializerState.Ready
        sourceComponent: CustomLocalisation {}
    }

    // Fixed English: the translations are not loaded yet.
    Rectangle {
        objectName: "offlinePage"
        anchors.fill: parent
        visible: initializer.state === AppInitializerState.Offline
        color: Theme.palette.background

        Column {
            anchors.centerIn: parent
            spacing: 16

            Label {
                textFormat: Text.PlainText
                anchors.horizontalCenter: parent.horizontalCenter
                text: "No Internet"
                font.pixelSize: 22
                color: Theme.palette.textPrimary
            }
            Button {
                objectName: "tryAgainButton"
                anchors.horizontalCenter: parent.horizontalCenter
                text: "Try again"
                highlighted: true
                Material.accent: Theme.palette.accentColor
                onClicked: initializer.tryAgain()
            }
        }
    }
}
