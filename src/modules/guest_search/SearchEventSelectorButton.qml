import QtQuick
import QtQuick.Controls
import QuorvelCheckin

// The search's event: the chosen event's name (or the call to choose one) as a wide outlined
// button, with a switch icon over its right end that does the same.
Item {
    id: root
    implicitHeight: 48
    implicitWidth: 360

    SearchEventSelectorButtonState { id: selector }

    CustomButton {
        objectName: "eventButton"
        anchors.fill: parent
        backgroundColor: Theme.palette.background
        textColor: Theme.palette.accentColor
        borderColor: Theme.palette.accentColor
        boldText: false
        fontSize: 15
        rightPadding: 48
        label: selector.label
        onClicked: selector.pressed()
    }

    ToolButton {
        objectName: "eventSwitch"
        Accessible.name: L10n.tr("ICON.CHANGE", L10n.revision)
        // The same action as the button below it: one stop for Tab is enough.
        focusPolicy: Qt.NoFocus
        anchors.right: parent.right
        anchors.rightMargin: 4
        anchors.verticalCenter: parent.verticalCenter
        contentItem: Icon { name: "swap_vert"; size: 24; color: Theme.palette.accentColor }
        onClicked: selector.pressed()
    }
}
