import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import QuorvelCheckin

// A titled drop-down with a help button. It shows the value its owner passes: choosing an item
// hands the value to onChange, and the owner decides what is shown next.
ColumnLayout {
    id: root
    property string title
    property string infoText
    // The info text writes its line breaks as backslash-n.
    property bool breakLines: false
    property var onChange
    // [{ value: "...", label: "..." }, ...]
    property var items: []
    property string selectedValue

    function indexOfSelected() {
        for (let i = 0; i < items.length; ++i) {
            if ((items[i].value ?? "") === selectedValue)
                return i
        }
        return -1
    }

    spacing: 6

    SettingsInfoHeader {
        text: root.title
        Layout.fillWidth: true
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 8

        ComboBox {
            id: combo
            objectName: "select"
            Accessible.name: root.title
            Layout.fillWidth: true
            // The own background below has no size of its own to give the field.
            Layout.preferredHeight: 48
            topInset: 0
            bottomInset: 0
            model: root.items
            textRole: "label"
            currentIndex: root.indexOfSelected()
            Material.accent: Theme.palette.accentColor
            Material.foreground: Theme.palette.accentColor
            background: Rectangle {
                radius: 6
                color: "transparent"
                border.width: 1
                border.color: Theme.palette.secondaryColor
            }
            // The style's text field inside shows the choice the box itself reads out; on the bus
            // it would be a second field without a name.
            Component.onCompleted: if (contentItem) contentItem.Accessible.ignored = true
            onActivated: function(index) {
                const value = root.items[index].value ?? ""
                currentIndex = Qt.binding(function() { return root.indexOfSelected() })
                if (typeof root.onChange === "function")
                    root.onChange(value)
            }
        }

        RoundButton {
            objectName: "helpButton"
            Accessible.name: L10n.tr("ICON.HELP", L10n.revision)
            text: "?"
            implicitWidth: 32
            implicitHeight: 32
            font.bold: true
            palette.buttonText: Theme.palette.background
            background: Rectangle { radius: 16; color: Theme.palette.secondaryColor }
            onClicked: help.open()
        }
    }

    HelpSheet {
        id: help
        markdown: root.infoText
        breakLines: root.breakLines
    }
}
