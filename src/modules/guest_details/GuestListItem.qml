import QtQuick
import QtQuick.Controls
import QuorvelCheckin

// One person of a party: a check box for the selection, name, company line and up to two ticket
// tags, and the info button with the number of presence entries. `person` is a GuestPersonView.
Rectangle {
    id: card
    property guestPersonView person
    signal checkToggled(bool checked)
    signal infoRequested()

    readonly property bool hasTickets: person.tags.length > 0

    implicitWidth: 400
    implicitHeight: hasTickets ? 96 : 72
    radius: 12
    color: Theme.palette.backgroundListItem
    border.width: person.selected ? 2 : 0
    border.color: Theme.palette.accentColor

    CheckBox {
        id: check
        objectName: "personCheck"
        Accessible.name: card.person.name
        // The rows are made anew with every change of the party: the focus finds this box again.
        readonly property string focusKey: "personCheck/" + card.person.index
        anchors.left: parent.left
        anchors.leftMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        checked: card.person.selected
        // Drawn one and a half times its usual size; the tap area grows with it.
        scale: 1.5
        onToggled: card.checkToggled(checked)
        indicator: Rectangle {
            implicitWidth: 20
            implicitHeight: 20
            x: check.leftPadding
            y: (check.height - height) / 2
            radius: 4
            color: check.checked ? Theme.palette.accentColor : "transparent"
            border.width: 2
            // The empty box must stand out from the card (3:1); the grey of secondary texts does not.
            border.color: check.checked ? Theme.palette.accentColor : Theme.palette.textPrimary
            Icon {
                anchors.centerIn: parent
                visible: check.checked
                name: "check"
                size: 16
                color: Theme.palette.background
            }
        }
    }

    Column {
        anchors.left: check.right
        anchors.leftMargin: 16
        anchors.right: infoButton.left
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2

        StaticText {
            objectName: "personName"
            width: parent.width
            textFormat: Text.PlainText
            text: card.person.name
            color: Theme.palette.textPrimary
            font: Theme.current.titleMedium
            maximumLineCount: 1
            elide: Text.ElideRight
        }
        StaticText {
            objectName: "personCompany"
            visible: card.person.companyLine.length > 0
            width: parent.width
            textFormat: Text.PlainText
            text: card.person.companyLine
            color: Theme.palette.secondaryColor
            font: Theme.current.bodySmall
            maximumLineCount: 1
            elide: Text.ElideRight
        }
        Item {
            visible: card.person.companyLine.length === 0
            width: 1
            height: 4
        }
        Row {
            objectName: "personTickets"
            visible: card.hasTickets
            spacing: 6
            topPadding: 4
            Repeater {
                model: card.person.tags
                TicketItem {
                    label: modelData.label
                    textColor: modelData.color
                }
            }
            Icon {
                objectName: "moreTickets"
                visible: card.person.moreTickets
                anchors.verticalCenter: parent.verticalCenter
                name: "more_horiz"
                size: 20
                color: Theme.palette.textPrimary
            }
        }
    }

    AbstractButton {
        id: infoButton
        objectName: "personInfo"
        Accessible.name: L10n.tr("ICON.DETAILS", L10n.revision) + ": " + card.person.name
        Accessible.description: L10n.tr("GUEST_DETAILS.PRESENCE_COUNT", L10n.revision) + ": " + card.person.presenceCount
        readonly property string focusKey: "personInfo/" + card.person.index
        anchors.right: parent.right
        anchors.rightMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        implicitWidth: 44
        implicitHeight: 44
        background: Rectangle {
            radius: width / 2
            color: Theme.palette.backgroundListItem
            border.width: 1
            border.color: Theme.palette.textPrimary
            opacity: infoButton.down ? 0.7 : 1
        }
        contentItem: Item {
            Icon {
                anchors.centerIn: parent
                name: "info_outline"
                size: 26
                color: Theme.palette.textPrimary
            }
        }
        onClicked: card.infoRequested()

        // How often the person has come in, also when never.
        Rectangle {
            objectName: "presenceBadge"
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.rightMargin: -6
            anchors.topMargin: -6
            width: Math.max(20, presence.implicitWidth + 8)
            height: 20
            radius: 10
            color: Theme.palette.backgroundListItem
            border.width: 1
            border.color: Theme.palette.secondaryColor
            Text {
                id: presence
                anchors.centerIn: parent
                text: card.person.presenceCount
                color: Theme.palette.textPrimary
                font.pixelSize: 11
                font.bold: true
            }
        }
    }
}
