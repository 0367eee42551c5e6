import QtQuick
import QuorvelCheckin

// The application frame: background of the theme in force and the router. A new
// QuorvelScanner.globalKey builds it from scratch.
Rectangle {
    id: root
    color: Theme.palette.background

    Behavior on color { ColorAnimation { duration: 200 } }

    Loader {
        id: frame
        anchors.fill: parent
        sourceComponent: CustomAuthRouter {}
    }

    Connections {
        target: QuorvelScanner
        function onGlobalKeyChanged() {
            frame.active = false
            frame.active = true
        }
    }
}
