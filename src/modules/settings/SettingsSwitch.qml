import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import QuorvelCheckin

// A setting that is on or off: a bold title, a line of explanation, and the switch at the right.
// `toggled` carries the new state; the owner stores it and feeds `checked`.
Item {
    id: root
    property string title
    property string subtitle
    property bool checked: false
    signal toggled(bool on)

    implicitWidth: 360
    implicitHeight: row.implicitHeight

    RowLayout {
        id: row
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: 12

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 4

            StaticText {
                objectName: "switchTitle"
                Layout.fillWidth: true
                text: root.title
                textFormat: Text.PlainText
                color: Theme.palette.textPrimary
                font.family: Theme.current.fontFamily
                font.pixelSize: 15
                font.bold: true
                wrapMode: Text.Wrap
            }
            StaticText {
                objectName: "switchSubtitle"
                Layout.fillWidth: true
                text: root.subtitle
                textFormat: Text.PlainText
                // Body text: the light grey of hints is too faint to read on the page.
                color: Theme.palette.textPrimary
                font.family: Theme.current.fontFamily
                font.pixelSize: 13
                wrapMode: Text.Wrap
            }
        }

        Switch {
            id: toggle
            objectName: "switch"
            Accessible.name: root.title
            Accessible.description: root.subtitle
            Layout.alignment: Qt.AlignVCenter
            checked: root.checked
            Material.accent: Theme.palette.accentColor
            // Material's pale track and white knob hardly stand out from a white page when off:
            // high contrast draws the track's outline.
            Rectangle {
                visible: Theme.highContrast
                anchors.centerIn: toggle.indicator
                // Material's switch is 38 wide; the track is 14 high, the knob 20.
                width: 38
                height: 22
                radius: height / 2
                color: "transparent"
                border.width: 2
                border.color: Theme.palette.textPrimary
            }
            // The stored value decides what is shown: the binding is restored after each tap.
            onToggled: {
                const on = checked
                checked = Qt.binding(function() { return root.checked })
                root.toggled(on)
            }
        }
    }
}
