import QtQuick
import QtQuick.Controls
import QuorvelCheckin

// The one-time code: digits only, at most six, with a counter; all in green.
SexyTextField {
    id: root
    textColor: "#00C853"
    outlineColor: "#00C853"
    keyboardKind: Qt.ImhDigitsOnly
    autofillHints: ["oneTimeCode"]
    maximumLength: ControlRules.otpLength
    validator: RegularExpressionValidator { regularExpression: /[0-9]{0,6}/ }
    implicitHeight: 80

    Text {
        objectName: "otpCounter"
        anchors.right: parent.right
        anchors.top: parent.bottom
        anchors.topMargin: 2
        text: root.text.length + "/" + ControlRules.otpLength
        color: "#00C853"
        font.pixelSize: 11
    }
}
