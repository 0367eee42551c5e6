import QtQuick
import QtQuick.Controls
import QuorvelCheckin

// One event of the event selector, as EventRow decided it; also the "no event" row, whose
// details line is empty. The whole row is the tap target.
ItemDelegate {
    id: root
    property var row
    signal tapped()

    implicitHeight: 68
    padding: 0
    onClicked: root.tapped()

    background: Rectangle {
        color: Theme.palette.background
        Rectangle { anchors.top: parent.top; width: parent.width; height: 1; color: root.row ? root.row.dividerColor : "transparent" }
        Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: root.row ? root.row.dividerColor : "transparent" }
    }

    contentItem: Item {
        Column {
            anchors.left: parent.left
            anchors.leftMargin: 16
            anchors.right: mark.left
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            spacing: 4

            Text {
                objectName: "eventTitle"
                width: parent.width
                textFormat: Text.PlainText
                text: root.row ? root.row.title : ""
                font: Theme.current.titleMedium
                color: root.row ? root.row.titleColor : "transparent"
                elide: Text.ElideRight
            }
            Row {
                width: parent.width
                spacing: 8
                visible: root.row ? root.row.status !== "" || root.row.details !== "" : false
                Text {
                    objectName: "eventStatus"
                    textFormat: Text.PlainText
                    text: root.row ? root.row.status : ""
                    font: Theme.current.bodySmall
                    color: root.row ? root.row.subtitleColor : "transparent"
                }
                Text {
                    objectName: "eventDetails"
                    textFormat: Text.PlainText
                    text: root.row ? root.row.details : ""
                    font: Theme.current.bodySmall
                    color: root.row ? root.row.subtitleColor : "transparent"
                    elide: Text.ElideRight
                }
            }
        }

        Icon {
            id: mark
            objectName: root.row && root.row.current ? "currentMark" : "otherMark"
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            name: root.row && root.row.current ? "check_circle" : "radio_button_unchecked"
            size: 24
            color: root.row ? root.row.markColor : "transparent"
        }
    }
}
