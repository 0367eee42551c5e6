import QtQuick
import QtQuick.Controls
import QuorvelCheckin

// Everything known about one person of a party: name, company, e-mail, facts, seat, all tickets
// and the history of check-ins and check-outs, with the print button for this person.
// `person` is a GuestPersonView.
Flickable {
    id: root
    property guestPersonView person
    property real maximumHeight: 560
    signal nameTagRequested()
    signal ticketRequested()

    implicitWidth: 480
    implicitHeight: Math.min(content.implicitHeight, maximumHeight)
    contentHeight: content.implicitHeight
    clip: true
    boundsBehavior: Flickable.StopAtBounds

    component SheetText: StaticText {
        width: content.width
        textFormat: Text.PlainText
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        color: Theme.palette.textPrimary
        font: Theme.current.bodyMedium
    }
    // "Checkin: " or "Checkout: " in its colour, then the time and who, centred.
    component HistoryLine: Row {
        property string word
        property color wordColor
        property string text
        anchors.horizontalCenter: parent.horizontalCenter
        StaticText {
            textFormat: Text.PlainText
            text: parent.word
            color: parent.wordColor
            font: Theme.current.bodyMedium
        }
        StaticText {
            objectName: "historyText"
            textFormat: Text.PlainText
            text: parent.text
            width: Math.min(implicitWidth, content.width - 90)
            elide: Text.ElideRight
            color: Theme.palette.secondaryColor
            font: Theme.current.bodyMedium
        }
    }
    component Divider: Rectangle {
        width: content.width
        height: 1
        color: Theme.palette.dividerColor
    }

    Column {
        id: content
        width: root.width
        spacing: 8

        SheetText {
            objectName: "sheetName"
            text: root.person.name
            font: Theme.current.headlineSmall
        }
        SheetText {
            objectName: "sheetCompany"
            visible: text.length > 0
            text: root.person.sheetCompanyLine
            color: Theme.palette.secondaryColor
        }
        SheetText {
            objectName: "sheetEmail"
            visible: text.length > 0
            text: root.person.email
            color: Theme.palette.secondaryColor
        }
        SheetText {
            objectName: "sheetFacts"
            text: root.person.facts
        }
        Divider {}
        SheetText {
            objectName: "sheetSeat"
            visible: root.person.seatShown
            text: root.person.seatTotal
            font: Theme.current.titleMedium
        }
        SheetText {
            visible: root.person.seatShown && text.length > 0
            text: root.person.seatInfo
            color: Theme.palette.secondaryColor
            font: Theme.current.bodySmall
        }
        Flow {
            id: tagFlow
            objectName: "sheetTickets"
            visible: root.person.allTags.length > 0
            width: content.width
            spacing: 8
            // Centred while the tags fit on one line; more tags flow over further lines.
            readonly property real tagsWidth: {
                let total = 0
                for (let i = 0; i < tagRepeater.count; ++i)
                    total += tagRepeater.itemAt(i) ? tagRepeater.itemAt(i).implicitWidth + spacing : 0
                return total - spacing
            }
            leftPadding: Math.max(0, (width - tagsWidth) / 2)
            Repeater {
                id: tagRepeater
                model: root.person.allTags
                TicketItem {
                    large: true
                    label: modelData.label
                    textColor: modelData.color
                }
            }
        }
        Divider {
            objectName: "sheetSecondDivider"
            visible: root.person.secondDivider
        }
        SheetText {
            text: "Historie"
            font: Theme.current.titleMedium
        }
        Repeater {
            model: root.person.history
            Column {
                objectName: "historyEntry"
                width: content.width
                HistoryLine {
                    word: "Checkin: "
                    wordColor: Theme.palette.accentColor
                    text: modelData.checkinText
                }
                HistoryLine {
                    visible: modelData.hasCheckout
                    word: "Checkout: "
                    wordColor: Theme.palette.warningColor
                    text: modelData.checkoutText
                }
            }
        }
        Item { width: 1; height: 8 }
        PrintAllIconButton {
            objectName: "sheetPrint"
            anchors.horizontalCenter: parent.horizontalCenter
            backgroundColor: Theme.palette.backgroundCheckInButton
            onNameTagRequested: root.nameTagRequested()
            onTicketRequested: root.ticketRequested()
        }
        Item { width: 1; height: 8 }
    }
}
