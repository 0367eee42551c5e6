import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QuorvelCheckin

// The chosen silent printer as a button, a switch icon with the same action, and a help button.
Item {
    id: root
    property PrintingColors colors: PrintingColors {}
    signal tapped()

    implicitHeight: 52
    implicitWidth: 360

    SilentPrinterSelectorState { id: selector }

    RowLayout {
        anchors.fill: parent
        spacing: 8

        Button {
            id: printerButton
            objectName: "printerButton"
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
                radius: 6
                color: root.colors.background
                border.color: root.colors.secondaryColor
            }
            contentItem: RowLayout {
                Label {
                    textFormat: Text.PlainText
                    Layout.fillWidth: true
                    text: selector.label
                    color: root.colors.accentColor
                    font.weight: Font.Normal
                    font.pixelSize: 16
                    elide: Text.ElideRight
                    horizontalAlignment: Text.AlignLeft
                    verticalAlignment: Text.AlignVCenter
                }
                ToolButton {
                    objectName: "switchButton"
                    contentItem: Icon { name: "swap_horiz"; size: 24; color: root.colors.accentColor }
                    onClicked: root.tapped()
                }
            }
        }

        RoundButton {
            objectName: "helpButton"
            Layout.preferredWidth: 32
            Layout.preferredHeight: 32
            text: "?"
            font.bold: true
            background: Rectangle {
                radius: width / 2
                color: root.colors.secondaryColor
            }
            onClicked: helpSheet.open()
        }
    }

    Popup {
        id: helpSheet
        parent: Overlay.overlay
        modal: true
        width: parent ? Math.min(parent.width - 32, 560) : 400
        x: parent ? (parent.width - width) / 2 : 0
        y: parent ? parent.height - height : 0
        padding: 24
        contentItem: Label {
            text: selector.helpText
            wrapMode: Text.WordWrap
            textFormat: Text.PlainText
            color: root.colors.textPrimary
        }
    }
}
