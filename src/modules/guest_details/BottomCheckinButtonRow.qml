import QtQuick
import QuorvelCheckin

// The details page's actions: check out (left), print (middle), check in (right). `buttons` is
// a CheckinButtonRowView: for everybody while nobody is selected, for the selection otherwise;
// the page's state decides which of the two a press means.
Item {
    id: row
    property checkinButtonRowView buttons
    signal checkInRequested()
    signal checkOutRequested()
    signal printAllNameTagsRequested()
    signal printFullTicketsRequested()

    implicitWidth: 560
    implicitHeight: 64

    component RowButton: CustomButton {
        property checkinButtonView view
        anchors.verticalCenter: parent.verticalCenter
        width: (row.width - print.width - 2 * 12) / 2
        height: 52
        label: view.label
        backgroundColor: view.fill
        textColor: view.textColor
        borderColor: view.textColor
        disableBorder: !view.outlined
        fontSize: view.smallLabel ? 12 : 14
    }

    RowButton {
        objectName: "checkOutButton"
        anchors.left: parent.left
        view: row.buttons.checkOut
        tapAction: function() { row.checkOutRequested() }
    }

    PrintAllIconButton {
        id: print
        objectName: "printAllButton"
        anchors.centerIn: parent
        backgroundColor: Theme.palette.backgroundCheckInButton
        onNameTagRequested: row.printAllNameTagsRequested()
        onTicketRequested: row.printFullTicketsRequested()
    }

    RowButton {
        objectName: "checkInButton"
        anchors.right: parent.right
        view: row.buttons.checkIn
        tapAction: function() { row.checkInRequested() }
    }
}
