import QtQuick
import QtQuick.Controls
import QuorvelCheckin

// Route "/account-selector": the accounts of the signed-in user, filtered by agency name.
Page {
    id: page
    // The screen's name for a screen reader (a page is read as a tab of the window).
    title: L10n.tr("ACCOUNT.PAGE_TITLE", L10n.revision)
    objectName: "accountSelectorPage"
    // The id of the account chosen now.
    property string argument
    property alias selectorState: selector

    background: Rectangle { color: Theme.palette.background }

    AccountSelectorPageState {
        id: selector
        currentAccountId: page.argument
    }

    header: ToolBar {
        implicitHeight: 56
        background: Rectangle { color: Theme.current.appBarBackground }
        Label {
            anchors.centerIn: parent
            textFormat: Text.PlainText
            text: L10n.tr("ACCOUNT.PAGE_TITLE", L10n.revision)
            font: Theme.current.appBarTitle
            color: Theme.palette.textPrimary
        }
    }

    ListView {
        id: list
        objectName: "accountList"
        anchors.fill: parent
        model: selector.rows
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}
        header: Item {
            width: list.width
            height: searchBar.implicitHeight + 24
            CustomSearchBar {
                id: searchBar
                objectName: "accountSearch"
                anchors.centerIn: parent
                width: Math.min(parent.width - 32, 640)
                label: L10n.tr("ACCOUNT.SEARCH_FIELD", L10n.revision)
                submitAction: function(text) { selector.submitSearch(text) }
                resetAction: function() {
                    searchBar.text = ""
                    selector.resetSearch()
                }
            }
        }
        delegate: AccountListItem {
            width: list.width
            row: modelData
            onClicked: selector.selectAccount(modelData.index)
        }
        footer: StaticText {
            objectName: "accountsEmpty"
            visible: text.length > 0
            width: list.width
            height: visible ? 80 : 0
            textFormat: Text.PlainText
            text: selector.emptyText
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            font.bold: true
            color: Theme.palette.secondaryColor
        }
    }
}
