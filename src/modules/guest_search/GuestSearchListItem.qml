import QtQuick
import QtQuick.Controls
import QuorvelCheckin

// One guest of the search list, as GuestSearchRow decided it: crown for VIPs, name, status and
// counts, an arrow; the whole row is the tap target.
ItemDelegate {
    id: root
    property var row
    signal tapped()

    implicitHeight: 64
    padding: 0
    onClicked: root.tapped()

    background: Rectangle {
        color: root.row ? root.row.background : "transparent"
        Rectangle { anchors.top: parent.top; width: parent.width; height: 1; color: root.row ? root.row.dividerColor : "transparent" }
        Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: root.row ? root.row.dividerColor : "transparent" }
    }

    contentItem: Item {
        Icon {
            id: crown
            objectName: "vipCrown"
            anchors.left: parent.left
            anchors.leftMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            visible: root.row ? root.row.vip : false
            name: "crown"
            size: 22
            color: root.row ? root.row.crownColor : "transparent"
        }

        Column {
            anchors.left: crown.visible ? crown.right : parent.left
            anchors.leftMargin: crown.visible ? 12 : 16
            anchors.right: arrow.left
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2

            Text {
                objectName: "guestTitle"
                width: parent.width
                textFormat: Text.PlainText
                text: root.row ? root.row.title : ""
                font: Theme.current.headlineSmall
                color: root.row ? root.row.titleColor : "transparent"
                elide: Text.ElideRight
            }
            Row {
                width: parent.width
                spacing: 8
                Text {
                    objectName: "guestStatus"
                    textFormat: Text.PlainText
                    text: root.row ? root.row.status : ""
                    font: Theme.current.bodySmall
                    color: root.row ? root.row.subtitleColor : "transparent"
                }
                Text {
                    objectName: "guestCounts"
                    textFormat: Text.PlainText
                    text: root.row ? root.row.counts : ""
                    font: Theme.current.bodySmall
                    color: root.row ? root.row.subtitleColor : "transparent"
                }
            }
        }

        Icon {
            id: arrow
            anchors.right: parent.right
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            name: "chevron_right"
            size: 26
            color: root.row ? root.row.arrowColor : "transparent"
        }
    }
}
