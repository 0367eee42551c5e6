import QtQuick
import QtQuick.Controls
import QuorvelCheckin

// One menu row: title, subtitle and a trailing icon, green when highlighted, with a thin line
// above and below.
ItemDelegate {
    id: row
    // A row is a stop for Tab and the arrows; a tap does not take the keyboard from a field.
    focusPolicy: Qt.TabFocus
    property string title
    property string subtitle
    property string iconName
    // Green title and icon ("highlighted" is taken by the control itself).
    property bool emphasised: false

    implicitHeight: 72
    Accessible.name: row.title
    Accessible.description: row.subtitle
    leftPadding: 20
    rightPadding: 20
    background: Rectangle {
        color: row.down ? Theme.palette.backgroundListItem : Theme.palette.background
        Rectangle { width: parent.width; height: 1; color: Theme.palette.dividerColor }
        Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: Theme.palette.dividerColor }
    }
    contentItem: Item {
        Column {
            anchors.left: parent.left
            anchors.right: rowIcon.left
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2
            Text {
                objectName: "menuRowTitle"
                width: parent.width
                textFormat: Text.PlainText
                text: row.title
                color: row.emphasised ? Theme.palette.accentColor : Theme.palette.textPrimary
                font: Theme.current.headlineSmall
                elide: Text.ElideRight
            }
            Text {
                width: parent.width
                textFormat: Text.PlainText
                text: row.subtitle
                color: Theme.palette.secondaryColor
                font: Theme.current.labelMedium
                elide: Text.ElideRight
            }
        }
        Icon {
            id: rowIcon
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            name: row.iconName
            size: 26
            color: row.emphasised ? Theme.palette.accentColor : Theme.palette.secondaryColor
        }
    }
}
