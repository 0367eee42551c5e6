import QtQuick
import QtQuick.Layouts
import QuorvelCheckin

// The kiosk's success card: a smiling face, the welcome or goodbye, and the seat of the main
// ticket. No name: the guest knows who they are, the people behind them need not.
ScannerOverlayCard {
    id: root
    // A KioskCardView.
    property kioskCardView view
    property bool overlayVisible: false

    implicitHeight: 430
    color: Theme.palette.accentColor
    contentVisible: overlayVisible
    announcement: [root.view.message, root.view.seatShown ? root.view.seatTotal : ""].filter(line => line.length > 0).join(", ")
    spacing: 12

    Icon {
        objectName: "smileIcon"
        Layout.alignment: Qt.AlignHCenter
        name: "sentiment_very_satisfied"
        size: 110
        color: Theme.palette.textScanner
    }
    StaticText {
        objectName: "successMessage"
        Layout.fillWidth: true
        text: root.view.message
        textFormat: Text.PlainText
        color: Theme.palette.textScanner
        font: Theme.current.headlineLarge
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
    }
    StaticText {
        objectName: "seatTotal"
        Layout.fillWidth: true
        Layout.topMargin: 8
        visible: root.view.seatShown
        text: root.view.seatTotal
        // A seat comes from the server: shown as it is, never as markup.
        textFormat: Text.PlainText
        color: Theme.palette.textScanner
        font: Theme.current.titleLarge
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
    }
    StaticText {
        objectName: "seatInfoText"
        Layout.fillWidth: true
        visible: root.view.seatShown
        text: root.view.seatInfoText
        textFormat: Text.PlainText
        color: Theme.palette.textScanner
        opacity: KioskStyle.seatInfoOpacity
        font: Theme.current.labelLarge
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
    }
}
