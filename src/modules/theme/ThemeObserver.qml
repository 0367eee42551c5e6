import QtQuick
import QuorvelCheckin

// Shows the application, or for one second a plain black area while a new platform brightness
// takes effect; the application is then built afresh.
Item {
    id: root

    ThemeObserverState {
        id: observer
    }

    Rectangle {
        anchors.fill: parent
        color: "black"
        visible: !observer.appShown
    }

    Loader {
        anchors.fill: parent
        active: observer.appShown
        sourceComponent: QuorvelScannerRoot {}
        onLoaded: observer.build()
    }
}
