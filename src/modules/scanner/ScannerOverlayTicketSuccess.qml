import QtQuick
import QtQuick.Layouts
import QuorvelCheckin

// The success panel of a value card: badge, guest, how often the card has been used, seat,
// tickets and the details button, from the result's view record.
ScannerOverlayCard {
    id: root
    // A ScanResultView.
    property scanResultView view
    property bool overlayVisible: false
    announcement: [root.view.badgeText, root.view.usageLine, root.view.seatLine].filter(line => line.length > 0).join(", ")
    signal detailsRequested()

    implicitHeight: 430
    color: view.fillColor
    contentVisible: overlayVisible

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
        color: Theme.palette.textScanner
    }
    ScannerOverlayLine {
        objectName: "usageLine"
        keep: true
        text: root.view.usageLine
        font: Theme.current.titleLarge
    }
    ScannerOverlayLine {
        objectName: "seatLine"
        keep: true
        text: root.view.seatLine
        font: Theme.current.titleMedium
    }
    ScannerOverlayLine {
        objectName: "seatInfoText"
        keep: true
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
        color: Theme.palette.textScanner
    }
    CustomButton {
        objectName: "detailsButton"
        Layout.fillWidth: true
        backgroundColor: Theme.palette.textScanner
        textColor: root.color
        label: "Ticket-Details"
        tapAction: function() { root.detailsRequested() }
    }
}
