import QtQuick
import QtQuick.Layouts
import QuorvelCheckin

// The kiosk's waiting card: a large face and the invitation to scan.
ScannerOverlayCard {
    id: root
    property bool overlayVisible: true

    implicitHeight: 250
    color: Theme.palette.backgroundOverlay
    contentVisible: overlayVisible
    spacing: 12

    Icon {
        objectName: "faceIcon"
        Layout.alignment: Qt.AlignHCenter
        name: "face"
        size: 96
        color: Theme.palette.textScanner
    }
    StaticText {
        objectName: "waitingText"
        Layout.fillWidth: true
        text: KioskStyle.waitingText
        textFormat: Text.PlainText
        color: Theme.palette.textScanner
        font: Theme.current.headlineLarge
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
    }
}
