import QtQuick
import QtQuick.Controls

ApplicationWindow {
    id: window
    width: 1024
    height: 768
    visible: true
    title: "Quorvel Check-in"

    AppInitializer {
        anchors.fill: parent
    }
}
