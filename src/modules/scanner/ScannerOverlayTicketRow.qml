import QtQuick
import QuorvelCheckin

// A row of small ticket tags, ending in the "more" icon when the panel's tickets do not all fit.
Row {
    id: row
    property var tags: []
    property bool moreTickets: false

    spacing: 8

    Repeater {
        objectName: "ticketTags"
        model: row.tags
        TicketItem {
            required property var modelData
            anchors.verticalCenter: parent.verticalCenter
            label: modelData.label
            textColor: modelData.color
        }
    }
    Icon {
        objectName: "moreIcon"
        anchors.verticalCenter: parent.verticalCenter
        visible: row.moreTickets
        name: "more_horiz"
        size: 24
        // Grey dots vanish on the black and dark green panels of high contrast.
        color: Theme.highContrast ? Theme.palette.textScanner : Theme.palette.textPrimary
    }
}
