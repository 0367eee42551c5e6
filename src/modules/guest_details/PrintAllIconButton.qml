import QtQuick
import QtQuick.Controls
import QuorvelCheckin

// The round print button. Tapping it opens a chooser between the name tag and the ticket; a
// choice emits its request and closes the chooser at once (the caller prints without blocking).
// Without a ticket offer the chooser holds the name-tag button only.
AbstractButton {
    id: root
    property color backgroundColor: Theme.palette.backgroundCheckInButton
    property bool ticketOffered: true
    signal nameTagRequested()
    signal ticketRequested()

    implicitWidth: 52
    Accessible.name: L10n.tr("ICON.PRINT", L10n.revision)
    implicitHeight: 52

    background: Rectangle {
        radius: width / 2
        color: root.backgroundColor
        opacity: root.down ? 0.8 : 1
        border.width: 2
        border.color: Theme.palette.accentColor
    }
    contentItem: Item {
        Icon {
            anchors.centerIn: parent
            name: "print"
            size: 26
            color: Theme.palette.accentColor
        }
    }

    onClicked: chooser.open()

    BottomSheet {
        id: chooser
        objectName: "printChooser"

        CustomBottomModal {
            width: parent.width

            CustomButton {
                objectName: "printNameTagButton"
                width: parent.width - parent.leftPadding - parent.rightPadding
                backgroundColor: Theme.palette.secondaryColor
                textColor: Theme.palette.background
                disableBorder: true
                label: L10n.tr("PRINT.PRINT_NAMETAG", L10n.revision)
                tapAction: function() {
                    root.nameTagRequested()
                    chooser.close()
                }
            }
            CustomButton {
                objectName: "printTicketButton"
                visible: root.ticketOffered
                width: parent.width - parent.leftPadding - parent.rightPadding
                backgroundColor: Theme.palette.secondaryColor
                textColor: Theme.palette.background
                disableBorder: true
                label: L10n.tr("PRINT.PRINT_TICKET", L10n.revision)
                tapAction: function() {
                    root.ticketRequested()
                    chooser.close()
                }
            }
        }
    }
}
