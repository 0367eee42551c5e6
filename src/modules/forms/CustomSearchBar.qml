import QtQuick
import QtQuick.Controls
import QuorvelCheckin

// A search field with a close button while a search is on view, else a magnifier that searches
// what is typed. `drawnText` is the text of the search on view (the page's); without one, the
// field's own text decides.
Rectangle {
    id: root
    property alias text: input.text
    property alias textField: input
    property var resetAction
    property var submitAction
    property string label
    property string drawnText: input.text

    color: Theme.palette.background
    implicitHeight: input.implicitHeight + 8
    implicitWidth: 320

    SexyTextField {
        id: input
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        label: root.label
        textColor: Theme.palette.accentColor
        outlineColor: Theme.palette.accentColor
        fillColor: Theme.palette.background
        keyboardKind: Qt.ImhEmailCharactersOnly
        rightPadding: 48
        submitAction: function(text) { if (typeof root.submitAction === "function") root.submitAction(text) }
    }

    ToolButton {
        objectName: root.drawnText.length > 0 ? "searchClear" : "searchSubmit"
        Accessible.name: root.drawnText.length > 0 ? L10n.tr("ICON.CLEAR_SEARCH", L10n.revision) : L10n.tr("ICON.SEARCH", L10n.revision)
        anchors.right: parent.right
        anchors.rightMargin: 4
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 8
        contentItem: Icon { name: root.drawnText.length > 0 ? "close" : "search"; size: 24; color: Theme.palette.accentColor }
        onClicked: {
            if (root.drawnText.length > 0) {
                if (typeof root.resetAction === "function") root.resetAction()
            } else if (typeof root.submitAction === "function") {
                root.submitAction(input.text)
            }
        }
    }
}
