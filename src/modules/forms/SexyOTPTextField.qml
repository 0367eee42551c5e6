import QtQuick
import QtQuick.Controls
import QuorvelCheckin

// The one-time code: digits only, at most six, with a counter; all in green.
SexyTextField {
    id: root
    textColor: Theme.palette.accentColor
    outlineColor: Theme.palette.accentColor
    keyboardKind: Qt.ImhDigitsOnly
    autofillHints: ["oneTimeCode"]
    maximumLength: ControlRules.otpLength
    validator: RegularExpressionValidator { regularExpression: /[0-9]{0,6}/ }
    implicitHeight: 80

    StaticText {
        textFormat: Text.PlainText
        objectName: "otpCounter"
        anchors.right: parent.right
        anchors.top: parent.bottom
        anchors.topMargin: 2
        text: root.text.length + "/" + ControlRules.otpLength
        color: Theme.palette.accentColor
        font.pixelSize: 11
    }
}
