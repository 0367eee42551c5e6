import QtQuick
import QuorvelCheckin

// The persons of one group as cards, in party order. No scrolling of its own: it is as tall as
// its cards and scrolls with the page. `persons` holds GuestPersonView records; the events carry
// each person's position in the party.
Column {
    id: list
    property var persons: []
    signal selectionChanged(int index, bool selected)
    signal infoRequested(int index)

    spacing: 8

    Repeater {
        model: list.persons
        GuestListItem {
            width: list.width
            person: modelData
            onCheckToggled: (checked) => list.selectionChanged(modelData.index, checked)
            onInfoRequested: list.infoRequested(modelData.index)
        }
    }
}
