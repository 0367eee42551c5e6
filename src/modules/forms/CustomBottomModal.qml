import QtQuick
import QtQuick.Controls

// The content of a sheet offering a short list of buttons, centred, scrolling when they do not fit.
Flickable {
    id: root
    default property alias buttons: column.data

    implicitHeight: Math.min(column.implicitHeight, 520)
    contentHeight: column.implicitHeight
    clip: true
    boundsBehavior: Flickable.StopAtBounds

    Column {
        id: column
        width: root.width
        spacing: 10
        padding: 16
        anchors.horizontalCenter: parent.horizontalCenter
    }
}
