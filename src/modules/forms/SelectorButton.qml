import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QuorvelCheckin

// A choice that opens a chooser: a wide button with the current choice in green, a switch icon
// with the same action, and (with a help text) a round help button that opens the help sheet.
Item {
    id: root
    property string label
    property string helpText
    // The help text writes its line breaks as backslash-n.
    property bool breakLines: true
    signal tapped()

    implicitHeight: 52
    implicitWidth: 360

    RowLayout {
        anchors.fill: parent
        spacing: 8

        Button {
            objectName: "selectorButton"
            Accessible.name: root.label
            Layout.fillWidth: true
            Layout.fillHeight: true
            flat: true
            topInset: 0
            bottomInset: 0
            topPadding: 0
            bottomPadding: 0
            leftPadding: 12
            rightPadding: 4
            onClicked: root.tapped()
            background: Rectangle {
                radius: 8
                color: Theme.palette.background
                border.width: 1
                border.color: Theme.palette.accentColor
            }
            contentItem: RowLayout {
                Label {
                    objectName: "selectorLabel"
                    textFormat: Text.PlainText
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    text: root.label
                    color: Theme.palette.accentColor
                    font.weight: Font.Normal
                    font.pixelSize: 16
                    elide: Text.ElideRight
                    verticalAlignment: Text.AlignVCenter
                }
                ToolButton {
                    objectName: "switchButton"
                    Accessible.name: L10n.tr("ICON.CHANGE", L10n.revision)
                    // The same action as the button around it: one stop for Tab is enough.
                    focusPolicy: Qt.NoFocus
                    contentItem: Icon { name: "swap_horiz"; size: 24; color: Theme.palette.accentColor }
                    onClicked: root.tapped()
                }
            }
        }

        RoundButton {
            objectName: "helpButton"
            Accessible.name: L10n.tr("ICON.HELP", L10n.revision)
            visible: root.helpText.length > 0
            Layout.preferredWidth: 32
            Layout.preferredHeight: 32
            text: "?"
            font.bold: true
            palette.buttonText: Theme.palette.background
            background: Rectangle { radius: width / 2; color: Theme.palette.secondaryColor }
            onClicked: help.open()
        }
    }

    HelpSheet {
        id: help
        objectName: "selectorHelp"
        markdown: root.helpText
        breakLines: root.breakLines
    }
}
