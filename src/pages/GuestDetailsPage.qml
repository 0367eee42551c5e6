import QtQuick
import QtQuick.Controls
import QuorvelCheckin

// Route "/details": one invitation by hand. The persons in three groups with their cards, the
// bottom row of actions over the body, the signature sheet before check-ins of a guest with
// agreements, and each person's details sheet. All decisions live in GuestDetailsPageState.
Page {
    id: page
    // The screen's name for a screen reader (a page is read as a tab of the window).
    title: L10n.tr("SCANNER.GUEST_DETAILS_BUTTON", L10n.revision)
    objectName: "guestDetailsPage"
    // The visitor id the route hands over.
    property string argument
    property alias detailsState: details

    background: Rectangle { color: Theme.palette.background }

    GuestDetailsPageState {
        id: details
        visitorId: page.argument
        onAgreementsRequested: signatureSheet.open()
    }

    header: ToolBar {
        implicitHeight: 72
        background: Rectangle { color: Theme.palette.background }
        ToolButton {
            objectName: "backButton"
            Accessible.name: L10n.tr("ICON.BACK", L10n.revision)
            anchors.left: parent.left
            anchors.leftMargin: 4
            anchors.verticalCenter: parent.verticalCenter
            contentItem: Icon { name: "arrow_back"; size: 26; color: Theme.palette.textPrimary }
            onClicked: details.back()
        }
        Image {
            objectName: "guestPicture"
            Accessible.ignored: true
            anchors.centerIn: parent
            width: 56
            height: 56
            sourceSize: Qt.size(112, 112)
            source: details.vip ? "qrc:/assets/images/icon-vip.png" : "qrc:/assets/images/icon-guest.png"
        }
        ToolButton {
            objectName: "moreButton"
            Accessible.name: L10n.tr("ICON.MORE", L10n.revision)
            anchors.right: parent.right
            anchors.rightMargin: 4
            anchors.verticalCenter: parent.verticalCenter
            contentItem: Icon { name: "more_horiz"; size: 26; color: Theme.palette.textPrimary }
            onClicked: details.showMore()
        }
    }

    component GroupHeading: StaticText {
        width: body.width
        textFormat: Text.PlainText
        font: Theme.current.titleLarge
        topPadding: 12
    }
    component NoteText: StaticText {
        width: body.width
        textFormat: Text.PlainText
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        color: Theme.palette.textPrimary
        font: Theme.current.bodyLarge
    }

    Flickable {
        id: scroller
        objectName: "detailsBody"
        // The bottom row covers the list's foot: a card reached by the keyboard stops above it.
        property real focusMarginBottom: bottomRow.height + 16
        anchors.fill: parent
        // Ends above the bottom row, so no name or ticket ever runs under its buttons (on a low
        // window, such as a desktop scaled to 200 %, they would cover a card).
        anchors.bottomMargin: bottomRow.height + 24
        clip: true
        contentHeight: body.implicitHeight
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: body
            x: (scroller.width - width) / 2
            width: Math.min(scroller.width - 32, 720)
            spacing: 8
            topPadding: 8

            NoteText {
                objectName: "loadError"
                visible: details.status === GuestDetailsPageState.Failed
                text: L10n.tr("GUEST_DETAILS.NO_GUEST_ERROR", L10n.revision)
            }
            NoteText {
                objectName: "internalNote"
                visible: text.length > 0
                text: details.internalNote
            }
            NoteText {
                objectName: "eventInternalNote"
                visible: text.length > 0
                text: details.eventInternalNote
            }

            GroupHeading {
                objectName: "notCheckedInHeading"
                visible: details.notCheckedIn.length > 0
                text: L10n.tr("GUEST_DETAILS.NOT_CHECKED_IN", L10n.revision)
                color: Theme.palette.textPrimary
            }
            GuestList {
                objectName: "notCheckedInList"
                width: body.width
                persons: details.notCheckedIn
                onSelectionChanged: (index, selected) => details.setSelected(index, selected)
                onInfoRequested: (index) => personSheet.show(index)
            }
            GroupHeading {
                objectName: "checkedInHeading"
                visible: details.checkedIn.length > 0
                text: L10n.tr("GUEST_DETAILS.CHECKED_IN", L10n.revision)
                color: Theme.palette.accentColor
            }
            GuestList {
                objectName: "checkedInList"
                width: body.width
                persons: details.checkedIn
                onSelectionChanged: (index, selected) => details.setSelected(index, selected)
                onInfoRequested: (index) => personSheet.show(index)
            }
            GroupHeading {
                objectName: "checkedOutHeading"
                visible: details.checkedOut.length > 0
                text: L10n.tr("GUEST_DETAILS.CHECKED_OUT", L10n.revision)
                color: Theme.palette.warningColor
            }
            GuestList {
                objectName: "checkedOutList"
                width: body.width
                persons: details.checkedOut
                onSelectionChanged: (index, selected) => details.setSelected(index, selected)
                onInfoRequested: (index) => personSheet.show(index)
            }

            // Room to scroll the last card clear of the bottom row.
            Item { width: 1; height: bottomRow.height + 48 }
        }
    }

    BottomCheckinButtonRow {
        id: bottomRow
        objectName: "bottomRow"
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 16
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(parent.width - 32, 720)
        buttons: details.buttons
        onCheckInRequested: details.checkInPressed()
        onCheckOutRequested: details.checkOutPressed()
        onPrintAllNameTagsRequested: details.printAllNameTags()
        onPrintFullTicketsRequested: details.printFullTickets()
    }

    // The signature overlay of the door, in a sheet that may take the full height. Closing it
    // any other way than through the overlay sends nothing.
    BottomSheet {
        id: signatureSheet
        objectName: "signatureSheet"
        draggable: false
        cornerRadius: 20
        background: Item {}
        ScannerOverlaySignature {
            objectName: "detailsSignatureOverlay"
            width: parent.width
            height: Math.min(600, page.height - 40)
            agreements: details.agreements
            onSubmitted: function(results) { details.submitAgreements(results) }
            onCanceled: details.onAgreementsCanceled()
        }
    }

    BottomSheet {
        id: personSheet
        objectName: "personSheet"
        property int index: -1
        function show(position) {
            index = position
            open()
        }
        GuestListItemDetailsModal {
            objectName: "personDetails"
            width: parent.width
            maximumHeight: page.height - 80
            // Read again whenever the party is reloaded: the same position holds a fresh record
            // (its history, tickets and seat), which a call alone would never notice.
            person: { details.status; return details.person(personSheet.index) }
            onNameTagRequested: details.printNameTag(personSheet.index)
            onTicketRequested: details.printTicket(personSheet.index)
        }
    }
}
