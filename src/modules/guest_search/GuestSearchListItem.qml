import QtQuick
import QtQuick.Controls
import QuorvelCheckin

// One guest of the search list, as GuestSearchRow decided it: crown for VIPs, name, status and
// counts, an arrow; the whole row is the tap target.
ItemDelegate {
    id: root
    // A row is a stop for Tab and the arrows; a tap does not take the keyboard from a field.
    focusPolicy: Qt.TabFocus
    property guestSearchRow row
    signal tapped()

    implicitHeight: 64
    padding: 0
    onClicked: root.tapped()
    Accessible.name: root.row.title
    Accessible.description: [root.row.status, root.row.counts].filter(line => line.length > 0).join(", ")

    background: Rectangle {
        color: root.row.background
        Rectangle { anchors.top: parent.top; width: parent.width; height: 1; color: root.row.dividerColor }
        Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: root.row.dividerColor }
    }

    contentItem: Item {
        Icon {
            id: crown
            objectName: "vipCrown"
            anchors.left: parent.left
            anchors.leftMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            visible: root.row.vip
            name: "crown"
            size: 22
            color: root.row.crownColor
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
                text: root.row.title
                font: Theme.current.headlineSmall
                color: root.row.titleColor
                elide: Text.ElideRight
            }
            Row {
                width: parent.width
                spacing: 8
                Text {
                    objectName: "guestStatus"
                    textFormat: Text.PlainText
                    text: root.row.status
                    font: Theme.current.bodySmall
                    color: root.row.subtitleColor
                }
                Text {
                    objectName: "guestCounts"
                    textFormat: Text.PlainText
                    text: root.row.counts
                    font: Theme.current.bodySmall
                    color: root.row.subtitleColor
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
            color: root.row.arrowColor
        }
    }
}
