import QtQuick
import QtQuick.Controls
import QuorvelCheckin

// One event of the event selector, as EventRow decided it; also the "no event" row, whose
// details line is empty. The whole row is the tap target.
ItemDelegate {
    id: root
    // A row is a stop for Tab and the arrows; a tap does not take the keyboard from a field.
    focusPolicy: Qt.TabFocus
    property eventRow row
    signal tapped()

    implicitHeight: 68
    padding: 0
    onClicked: root.tapped()
    Accessible.name: root.row.title
    Accessible.description: [root.row.status, root.row.details].filter(line => line.length > 0).join(", ")
    Accessible.selected: root.row.current

    background: Rectangle {
        color: Theme.palette.background
        Rectangle { anchors.top: parent.top; width: parent.width; height: 1; color: root.row.dividerColor }
        Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: root.row.dividerColor }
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
                text: root.row.title
                font: Theme.current.titleMedium
                color: root.row.titleColor
                elide: Text.ElideRight
            }
            Row {
                width: parent.width
                spacing: 8
                visible: root.row.status !== "" || root.row.details !== ""
                Text {
                    objectName: "eventStatus"
                    textFormat: Text.PlainText
                    text: root.row.status
                    font: Theme.current.bodySmall
                    color: root.row.subtitleColor
                }
                Text {
                    objectName: "eventDetails"
                    textFormat: Text.PlainText
                    text: root.row.details
                    font: Theme.current.bodySmall
                    color: root.row.subtitleColor
                    elide: Text.ElideRight
                }
            }
        }

        Icon {
            id: mark
            objectName: root.row.current ? "currentMark" : "otherMark"
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            name: root.row.current ? "check_circle" : "radio_button_unchecked"
            size: 24
            color: root.row.markColor
        }
    }
}
