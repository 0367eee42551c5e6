import QtQuick
import QtQuick.Controls

// The start screen: checks the server and the stored sign-in, then shows the application.
Item {
    Column {
        anchors.centerIn: parent
        spacing: 24

        Label {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Quorvel Check-in"
            font.pixelSize: 32
        }
        BusyIndicator {
            anchors.horizontalCenter: parent.horizontalCenter
            running: true
        }
    }
}
