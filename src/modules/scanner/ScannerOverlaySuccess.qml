import QtQuick
import QtQuick.Layouts
import QuorvelCheckin

// The success panel of a person check-in: badge, guest, seat, tickets, and the details and print
// buttons. Everything it shows and leaves out comes from the result's view record.
ScannerOverlayCard {
    id: root
    // A ScanResultView.
    property scanResultView view
    property bool overlayVisible: false
    signal printRequested()
    signal detailsRequested()

    implicitHeight: 430
    color: view.fillColor
    contentVisible: overlayVisible
    announcement: [root.view.badgeText, root.view.guestName, root.view.seatTotalShown ? root.view.seatTotal : ""].filter(line => line.length > 0).join(", ")

    ScannerOverlayBadge {
        Layout.alignment: Qt.AlignHCenter
        text: root.view.badgeText
        color: root.view.badgeColor
    }
    ScannerOverlayGuestLines {
        Layout.fillWidth: true
        view: root.view
    }
    ScannerOverlayDivider {
        objectName: "seatDivider"
        visible: root.view.seatShown
        color: root.view.seatDividerColor
    }
    ScannerOverlayLine {
        objectName: "seatTotal"
        visible: root.view.seatTotalShown
        text: root.view.seatTotal
        font: Theme.current.titleLarge
    }
    ScannerOverlayLine {
        objectName: "seatInfoText"
        visible: root.view.seatInfoShown
        text: root.view.seatInfoText
        quiet: true
    }
    ScannerOverlayTicketRow {
        objectName: "ticketRow"
        Layout.alignment: Qt.AlignHCenter
        tags: root.view.tags
        moreTickets: root.view.moreTickets
    }
    ScannerOverlayDivider {
        objectName: "ticketDivider"
        color: root.view.ticketDividerColor
    }
    RowLayout {
        Layout.fillWidth: true
        spacing: 12

        CustomButton {
            objectName: "detailsButton"
            Layout.fillWidth: true
            backgroundColor: Theme.palette.textScanner
            textColor: root.color
            label: L10n.tr("SCANNER.GUEST_DETAILS_BUTTON", L10n.revision)
            tapAction: function() { root.detailsRequested() }
        }
        PrintAllIconButton {
            objectName: "printButton"
            visible: root.view.printOffered
            backgroundColor: Theme.palette.textScanner
            ticketOffered: false
            onNameTagRequested: root.printRequested()
        }
    }
}
