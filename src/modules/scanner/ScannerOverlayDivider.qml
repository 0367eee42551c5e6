import QtQuick
import QtQuick.Layouts

// A one-pixel line across a scan result panel.
Rectangle {
    Layout.fillWidth: true
    Layout.topMargin: 4
    Layout.bottomMargin: 4
    implicitHeight: 1
}
