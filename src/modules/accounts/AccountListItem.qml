import QtQuick
import QtQuick.Controls
import QuorvelCheckin

// One account: the agency's name and internal name, a green check for the chosen one.
// `row` is an AccountRowView.
ItemDelegate {
    id: item
    // A row is a stop for Tab and the arrows; a tap does not take the keyboard from a field.
    focusPolicy: Qt.TabFocus
    property accountRowView row

    implicitHeight: 68
    Accessible.name: item.row.title
    Accessible.description: item.row.subtitle
    Accessible.selected: item.row.chosen
    leftPadding: 20
    rightPadding: 20
    background: Rectangle {
        color: item.down ? Theme.palette.backgroundListItem : Theme.palette.background
        Rectangle { width: parent.width; height: 1; color: Theme.palette.dividerColor }
        Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: Theme.palette.dividerColor }
    }
    contentItem: Item {
        Column {
            anchors.left: parent.left
            anchors.right: mark.left
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2
            Text {
                objectName: "accountTitle"
                width: parent.width
                textFormat: Text.PlainText
                text: item.row.title
                color: Theme.palette.textPrimary
                font: Theme.current.titleLarge
                elide: Text.ElideRight
            }
            Text {
                visible: text.length > 0
                width: parent.width
                textFormat: Text.PlainText
                text: item.row.subtitle
                color: Theme.palette.textPrimary
                font: Theme.current.bodyMedium
                elide: Text.ElideRight
            }
        }
        Icon {
            id: mark
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            name: item.row.chosen ? "check_circle" : "radio_button_unchecked"
            size: 26
            color: item.row.chosen ? Theme.palette.accentColor : Theme.palette.textLight
        }
    }
}
