import QtQuick
import QtQuick.Layouts
import QuorvelCheckin

// The success panel of a person check-in: badge, guest, seat, tickets, and the details and print
// buttons. What is shown or left out comes from ScannerOverlayRules.successView.
ScannerOverlayCard {
    id: root
    property string actionName
    property color backgroundColor: Theme.palette.backgroundOverlay
    property string eventNote
    property string guestName
    property string subtitle
    property string internalNote
    // Nothing, or a map with optional "total" and "infoText".
    property var seat: null
    property bool overlayVisible: false
    property bool printOffered: false
    // Maps with optional "displayName" and "color".
    property var tickets: []
    property bool vip: false
    signal printRequested()
    signal detailsRequested()

    readonly property var view: ScannerOverlayRules.successView(actionName, subtitle, internalNote, eventNote,
                                                                 seat, tickets, backgroundColor,
                                                                 Theme.palette.textScanner)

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
        objectName: "seatDivider"
        visible: root.view.seatDividerShown
        color: root.view.seatDividerColor
    }
    Text {
        objectName: "seatTotal"
        Layout.fillWidth: true
        visible: root.view.seatTotalShown
        text: root.view.seatTotal
        color: Theme.palette.textScanner
        font: Theme.current.titleLarge
        horizontalAlignment: Text.AlignHCenter
        elide: Text.ElideRight
    }
    Text {
        objectName: "seatInfoText"
        Layout.fillWidth: true
        visible: root.view.seatInfoShown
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
            textColor: root.backgroundColor
            label: L10n.tr("SCANNER.GUEST_DETAILS_BUTTON", L10n.revision)
            tapAction: function() { root.detailsRequested() }
        }
        PrintAllIconButton {
            objectName: "printButton"
            visible: root.printOffered
            backgroundColor: Theme.palette.textScanner
            ticketOffered: false
            onNameTagRequested: root.printRequested()
        }
    }
}
