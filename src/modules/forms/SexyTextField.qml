import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QuorvelCheckin

// The text field of all forms and scanning screens: filled, outlined, with a floating label.
// Autocorrection and suggestions are always off.
Item {
    id: root
    property alias text: field.text
    property alias field: field
    property alias validator: field.validator
    property alias maximumLength: field.maximumLength
    property string label
    property bool passwordMode: false
    property bool autofocus: false
    property var submitAction
    property color textColor: Theme.palette.textPrimary
    property color outlineColor: Theme.palette.accentColor
    property color fillColor: "transparent"
    property bool readOnly: false
    property bool withoutGeneralOutline: false
    property int keyboardKind: Qt.ImhNone
    // Hints for a platform autofill service ("email", "password", "oneTimeCode"); the desktop
    // has none, so they only document intent.
    property var autofillHints: []
    property alias rightPadding: field.rightPadding

    implicitHeight: 64
    implicitWidth: 280

    TextField {
        id: field
        objectName: "input"
        Accessible.name: root.label
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 52
        topPadding: 20
        bottomPadding: 6
        leftPadding: 14
        rightPadding: 14
        focus: root.autofocus
        readOnly: root.readOnly
        color: root.textColor
        selectionColor: Theme.palette.accentColor
        selectByMouse: !root.passwordMode
        echoMode: root.passwordMode ? TextInput.Password : TextInput.Normal
        passwordCharacter: "\u2022"
        // Qt 6.4's TextField gives a password field no name on the accessibility bus, only its
        // placeholder as the description: the label goes there, drawn in no colour (the floating
        // label below shows it).
        placeholderText: root.passwordMode ? root.label : ""
        placeholderTextColor: "transparent"
        inputMethodHints: Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
                          | (root.passwordMode ? Qt.ImhSensitiveData | Qt.ImhHiddenText : root.keyboardKind)
        font.family: Theme.current.fontFamily
        font.pixelSize: 16
        Material.accent: root.outlineColor

        background: Rectangle {
            radius: 6
            color: root.fillColor
            border.width: field.activeFocus ? 2 : (root.withoutGeneralOutline ? 0 : 1)
            border.color: root.outlineColor
        }

        onAccepted: if (typeof root.submitAction === "function") root.submitAction(field.text)
    }

    Text {
        textFormat: Text.PlainText
        id: floatingLabel
        readonly property bool floating: field.activeFocus || field.text.length > 0
        x: 14
        y: floating ? field.y + 4 : field.y + (field.height - height) / 2
        text: root.label
        color: root.textColor
        font.family: Theme.current.fontFamily
        font.pixelSize: floating ? 11 : 15
        Behavior on y { NumberAnimation { duration: 120 } }
    }

    Component.onCompleted: if (autofocus) field.forceActiveFocus()
}
