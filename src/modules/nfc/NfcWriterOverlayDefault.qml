import QtQuick
import QtQuick.Layouts
import QuorvelCheckin

// The card writer's waiting panel: what to scan, and what for.
ScannerOverlayCard {
    implicitHeight: 200
    color: Theme.palette.backgroundOverlay

    StaticText {
        objectName: "title"
        Layout.fillWidth: true
        text: "Gast QR Code scannen"
        textFormat: Text.PlainText
        color: Theme.palette.textOverlay
        font: Theme.current.headlineMedium
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
    }
    StaticText {
        objectName: "subtitle"
        Layout.fillWidth: true
        text: "um NFC zu beschreiben"
        textFormat: Text.PlainText
        color: Theme.palette.textLight
        font: Theme.current.titleMedium
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
    }
}
