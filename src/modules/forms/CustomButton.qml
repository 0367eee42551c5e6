import QtQuick
import QtQuick.Controls
import QuorvelCheckin

// A full-width, rounded, flat push button with a text label. Text and outline colours left
// transparent (not given) take the palette's textPrimary and secondaryColor.
Button {
    id: control
    property color backgroundColor: "transparent"
    property var tapAction
    property string label
    property bool boldText: true
    property color borderColor: "transparent"
    property bool disableBorder: false
    property int fontSize: 13
    property bool textCenter: true
    property color textColor: "transparent"

    readonly property color shownTextColor: ControlRules.colorOr(textColor, Theme.palette.textPrimary)
    readonly property color shownBorderColor: ControlRules.colorOr(borderColor, Theme.palette.secondaryColor)

    implicitWidth: Math.max(120, contentItem.implicitWidth + 32)
    implicitHeight: 48
    flat: true
    padding: 12
    text: label

    contentItem: Text {
        textFormat: Text.PlainText
        text: control.label
        color: control.shownTextColor
        font.family: Theme.current.fontFamily
        font.pixelSize: control.fontSize
        font.weight: control.boldText ? Font.Bold : Font.Normal
        horizontalAlignment: control.textCenter ? Text.AlignHCenter : Text.AlignLeft
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }
    background: Rectangle {
        objectName: "buttonBackground"
        radius: 8
        color: control.backgroundColor
        opacity: control.down ? 0.8 : 1
        border.width: control.disableBorder ? 0 : 1
        border.color: control.shownBorderColor
    }

    onClicked: if (typeof tapAction === "function") tapAction()
}
