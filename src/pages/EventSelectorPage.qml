import QtQuick
import QtQuick.Controls
import QuorvelCheckin

// Routes "/search-event-selector" and "/settings-event-selector": the search bar, the "no event"
// row and the usable events in one scrolling column. The route passes which selection this is,
// the current event's id and the router, whose selection action stores the choice.
Page {
    id: page
    // The screen's name for a screen reader (a page is read as a tab of the window).
    title: L10n.tr("EVENT.PAGE_TITLE", L10n.revision)
    objectName: "eventSelectorPage"
    // A CustomAuthRouterState.EventSelector.
    property int selector: CustomAuthRouterState.Search
    // The current event's id; empty for none.
    property string argument
    property CustomAuthRouterState router
    property alias selectorState: events

    background: Rectangle { color: Theme.palette.background }

    EventSelectorPageState {
        id: events
        selector: page.selector
        currentEventId: page.argument
        router: page.router
    }

    header: ToolBar {
        implicitHeight: 56
        background: Rectangle { color: Theme.current.appBarBackground }
        Label {
            objectName: "pageTitle"
            anchors.centerIn: parent
            textFormat: Text.PlainText
            text: L10n.tr("EVENT.PAGE_TITLE", L10n.revision)
            font: Theme.current.appBarTitle
            color: Theme.palette.textPrimary
        }
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        contentHeight: column.height
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: column
            width: scroller.width
            topPadding: 8
            bottomPadding: 24

            CustomSearchBar {
                id: searchBar
                objectName: "searchBar"
                x: 16
                width: parent.width - 32
                label: L10n.tr("EVENT.SEARCH_FIELD", L10n.revision)
                text: events.fieldText
                onTextChanged: if (events.fieldText !== text) events.fieldText = text
                submitAction: function(text) { events.submit(text) }
                resetAction: function() { events.reset() }

                Connections {
                    target: events
                    function onFieldTextChanged() { if (searchBar.text !== events.fieldText) searchBar.text = events.fieldText }
                }
            }

            Item { width: 1; height: 12 }

            EventListItem {
                objectName: "noEventRow"
                width: parent.width
                row: events.noEventRow
                onTapped: events.selectEvent(-1)
            }

            Repeater {
                model: events.rows
                delegate: EventListItem {
                    objectName: "eventRow"
                    width: column.width
                    row: modelData
                    onTapped: events.selectEvent(index)
                }
            }

            Item {
                width: parent.width
                height: 160
                visible: events.emptyShown
                Label {
                    objectName: "emptyNotice"
                    anchors.centerIn: parent
                    width: parent.width - 48
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    textFormat: Text.PlainText
                    text: events.emptyText
                    font: Theme.current.titleMedium
                    color: Theme.palette.textPrimary
                }
            }
        }
    }
}
