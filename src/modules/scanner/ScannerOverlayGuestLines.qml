import QtQuick
import QtQuick.Layouts
import QuorvelCheckin

// The guest block of a success panel: the VIP crown and the name, the subtitle, the internal note
// and the event note, from the result's view record; empty lines are left out. Every text here
// comes from a guest record and is shown as it is, never as markup.
ColumnLayout {
    id: lines
    // A ScanResultView.
    property scanResultView view

    spacing: 2

    Item {
        Layout.fillWidth: true
        implicitHeight: Math.max(nameText.implicitHeight, crown.height)

        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8
            Icon {
                id: crown
                objectName: "vipCrown"
                anchors.verticalCenter: parent.verticalCenter
                visible: lines.view.vip
                name: "crown"
                size: 30
                color: Theme.extras.crownOnOverlay
            }
            StaticText {
                id: nameText
                objectName: "guestName"
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, lines.width - (crown.visible ? crown.width + parent.spacing : 0))
                text: lines.view.guestName
                textFormat: Text.PlainText
                color: Theme.palette.textScanner
                font: Theme.current.headlineMedium
                maximumLineCount: 1
                elide: Text.ElideRight
            }
        }
    }
    ScannerOverlayLine {
        objectName: "subtitle"
        text: lines.view.subtitle
        font: Theme.current.bodyLarge
    }
    ScannerOverlayLine {
        objectName: "internalNote"
        text: lines.view.internalNote
        quiet: true
    }
    ScannerOverlayLine {
        objectName: "eventNote"
        text: lines.view.eventNote
        quiet: true
    }
}
