import QtQuick
import QtQuick.Controls
import QuorvelCheckin

// Route "/search": the title, the event button and the search bar scroll away with the results
// as one page. The results are a ListView that builds and reuses delegates only for the rows in
// view, so a large event's ten thousand guests cost no more than a screenful. All decisions live
// in GuestSearchPageState.
Page {
    id: page
    // The screen's name for a screen reader (a page is read as a tab of the window).
    title: L10n.tr("SEARCH.PAGE_TITLE", L10n.revision)
    objectName: "guestSearchPage"
    property alias searchState: search
    property alias resultList: results

    background: Rectangle { color: Theme.palette.background }

    GuestSearchPageState {
        id: search
        // A new result is read from its top, with the page's head in view.
        onResultListChanged: results.positionViewAtBeginning()
    }

    ListView {
        id: results
        objectName: "searchResults"
        anchors.fill: parent
        model: search.results
        reuseItems: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        // Laid out with anchors rather than a Column: a Column settles its height only when it is
        // polished, after the list has placed its rows, which left the title scrolled away.
        header: Item {
            width: ListView.view.width
            height: searchBar.y + searchBar.height + 12

            Item {
                id: titleBar
                width: parent.width
                height: 56
                Label {
                    objectName: "pageTitle"
                    anchors.centerIn: parent
                    textFormat: Text.PlainText
                    text: L10n.tr("SEARCH.PAGE_TITLE", L10n.revision)
                    font: Theme.current.appBarTitle
                    color: Theme.palette.textPrimary
                }
            }

            SearchEventSelectorButton {
                id: eventButton
                anchors.top: titleBar.bottom
                x: 16
                width: parent.width - 32
            }

            CustomSearchBar {
                id: searchBar
                objectName: "searchBar"
                anchors.top: eventButton.bottom
                anchors.topMargin: 8
                x: 16
                width: parent.width - 32
                label: L10n.tr("SEARCH.SEARCH_FIELD", L10n.revision)
                text: search.fieldText
                drawnText: search.searchedText
                onTextChanged: if (search.fieldText !== text) search.fieldText = text
                submitAction: function(text) { search.submit(text) }
                resetAction: function() { search.reset() }

                Connections {
                    target: search
                    function onFieldTextChanged() { if (searchBar.text !== search.fieldText) searchBar.text = search.fieldText }
                }
            }
        }

        delegate: GuestSearchListItem {
            objectName: "guestRow"
            width: ListView.view.width
            row: model.row
            onTapped: search.openGuest(index)
        }

        footer: Item {
            width: ListView.view.width
            height: search.empty ? Math.max(120, ListView.view.height - (ListView.view.headerItem ? ListView.view.headerItem.height : 0)) : 0
            visible: search.empty
            Label {
                objectName: "emptyNotice"
                anchors.centerIn: parent
                width: parent.width - 48
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                text: search.emptyText
                font.family: Theme.current.fontFamily
                font.pixelSize: 16
                font.bold: true
                color: Theme.palette.secondaryColor
            }
        }
    }
}
