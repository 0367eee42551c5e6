import QtQuick
import QtQuick.Layouts
import QuorvelCheckin

// The success panel of a value card: badge, guest, how often the card has been used, seat,
// tickets and the details button. What is shown comes from ScannerOverlayRules.ticketSuccessView.
ScannerOverlayCard {
    id: root
    property color backgroundColor: Theme.palette.backgroundOverlay
    property string eventNote
    property string guestName
    property string subtitle
    property string internalNote
    // Nothing, or a map with optional "total" and "infoText".
    property var seat: null
    property bool overlayVisible: false
    // A map with optional "checkinCount" and "maxCheckins".
    property var ticketResponse: null
    // Maps with optional "displayName" and "color".
    property var tickets: []
    property bool vip: false
    signal detailsRequested()

    readonly property var view: ScannerOverlayRules.ticketSuccessView(subtitle, internalNote, eventNote, seat,
                                                                       tickets, ticketResponse, L10n.revision)

    implicitHeight: 430
    color: backgroundColor
    contentVisible: overlayVisible

    ScannerOverlayBadge {
        Layout.alignment: Qt.AlignHCenter
        text: root.view.badge
    }
    ScannerOverlayGuestLines {
        Layout.fillWidth: true
        guestName: root.guestName
        vip: root.vip
        subtitle: root.subtitle
        internalNote: root.internalNote
        eventNote: root.eventNote
        view: root.view
    }
    ScannerOverlayDivider {
        color: Theme.palette.textScanner
    }
    Text {
        objectName: "usageLine"
        Layout.fillWidth: true
        text: root.view.usageLine
        color: Theme.palette.textScanner
        font: Theme.current.titleLarge
        horizontalAlignment: Text.AlignHCenter
        elide: Text.ElideRight
    }
    Text {
        objectName: "seatLine"
        Layout.fillWidth: true
        text: root.view.seatLine
        color: Theme.palette.textScanner
        font: Theme.current.titleMedium
        horizontalAlignment: Text.AlignHCenter
        elide: Text.ElideRight
    }
    Text {
        objectName: "seatInfoText"
        Layout.fillWidth: true
        text: root.view.seatInfoText
        color: Theme.palette.textScanner
        opacity: ScannerOverlayRules.noteOpacity
        font: Theme.current.bodyMedium
        horizontalAlignment: Text.AlignHCenter
        elide: Text.ElideRight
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
        textColor: root.backgroundColor
        label: "Ticket-Details"
        tapAction: function() { root.detailsRequested() }
    }
}
