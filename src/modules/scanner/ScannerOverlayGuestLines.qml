import QtQuick
import QtQuick.Layouts
import QuorvelCheckin

// The guest block of a success panel: the VIP crown and the name, the subtitle, the internal note
// and the event note; `view` (from ScannerOverlayRules) says which lines are left out.
ColumnLayout {
    id: lines
    property string guestName
    property bool vip: false
    property string subtitle
    property string internalNote
    property string eventNote
    property var view: ({})

    spacing: 2

    Item {
        Layout.fillWidth: true
        implicitHeight: Math.max(nameText.implicitHeight, crown.height)

        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8
            PathIcon {
                id: crown
                objectName: "vipCrown"
                anchors.verticalCenter: parent.verticalCenter
                visible: lines.vip
                name: "crown"
                size: 30
                color: ScannerOverlayRules.crownColor
            }
            Text {
                id: nameText
                objectName: "guestName"
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, lines.width - (crown.visible ? crown.width + parent.spacing : 0))
                text: lines.guestName
                color: Theme.palette.textScanner
                font: Theme.current.headlineMedium
                maximumLineCount: 1
                elide: Text.ElideRight
            }
        }
    }
    Text {
        objectName: "subtitle"
        Layout.fillWidth: true
        visible: !!lines.view.subtitleShown
        text: lines.subtitle
        color: Theme.palette.textScanner
        font: Theme.current.bodyLarge
        horizontalAlignment: Text.AlignHCenter
        maximumLineCount: 1
        elide: Text.ElideRight
    }
    Text {
        objectName: "internalNote"
        Layout.fillWidth: true
        visible: !!lines.view.internalNoteShown
        text: lines.internalNote
        color: Theme.palette.textScanner
        opacity: ScannerOverlayRules.noteOpacity
        font: Theme.current.bodyMedium
        horizontalAlignment: Text.AlignHCenter
        maximumLineCount: 1
        elide: Text.ElideRight
    }
    Text {
        objectName: "eventNote"
        Layout.fillWidth: true
        visible: !!lines.view.eventNoteShown
        text: lines.eventNote
        color: Theme.palette.textScanner
        opacity: ScannerOverlayRules.noteOpacity
        font: Theme.current.bodyMedium
        horizontalAlignment: Text.AlignHCenter
        maximumLineCount: 1
        elide: Text.ElideRight
    }
}
