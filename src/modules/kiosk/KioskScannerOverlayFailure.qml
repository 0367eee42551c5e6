import QtQuick
import QtQuick.Layouts
import QuorvelCheckin

// The kiosk's failure card: a warning and a call for staff. What went wrong is for the staff's
// log, not for the guest.
ScannerOverlayCard {
    id: root
    property bool overlayVisible: false

    implicitHeight: 400
    color: Theme.palette.errorColor
    contentVisible: overlayVisible
    announcement: KioskStyle.failureText
    spacing: 14

    Icon {
        objectName: "warningIcon"
        Layout.alignment: Qt.AlignHCenter
        name: "warning"
        size: 110
        color: Theme.palette.textScanner
    }
    StaticText {
        objectName: "failureText"
        Layout.fillWidth: true
        text: KioskStyle.failureText
        textFormat: Text.PlainText
        color: Theme.palette.textScanner
        font: Theme.current.headlineLarge
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
    }
}
