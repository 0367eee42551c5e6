import QtQuick
import QtQuick.Shapes
import QuorvelCheckin

// One icon by name, in one colour: a glyph of the Material Icons font, so every screen draws the
// same set. The font has no crown, so the VIP crown is the one shape of our own.
Item {
    id: icon
    property string name
    property color color: Theme.palette.textPrimary
    property real size: 24

    // The names the station uses and their code points in the icon font.
    readonly property var codePoints: ({
        "arrow_back": "\ue5c4",
        "arrow_forward": "\ue5c8",
        "arrow_upward": "\ue5d8",
        "check": "\ue5ca",
        "check_circle": "\ue86c",
        "chevron_right": "\ue5cc",
        "close": "\ue5cd",
        "dns": "\ue875",
        "event": "\ue878",
        "face": "\ue87c",
        "help": "\ue887",
        "info": "\ue88e",
        "info_outline": "\ue88f",
        "language": "\ue894",
        "link": "\ue157",
        "lock": "\ue897",
        "more_horiz": "\ue5d3",
        "nfc": "\ue1bb",
        "person": "\ue7fd",
        "print": "\ue8ad",
        "qr_code_scanner": "\uf206",
        "radio_button_unchecked": "\ue836",
        "search": "\ue8b6",
        "sentiment_very_satisfied": "\ue815",
        "settings": "\ue8b8",
        "swap_horiz": "\ue8d4",
        "swap_vert": "\ue8d5",
        "warning": "\ue002"
    })
    readonly property bool known: name === "crown" || codePoints[name] !== undefined

    implicitWidth: size
    implicitHeight: size
    onNameChanged: if (!known) console.warn("Icon: no icon named", name)

    Text {
        objectName: "iconGlyph"
        Accessible.ignored: true
        anchors.centerIn: parent
        visible: icon.name !== "crown"
        text: icon.codePoints[icon.name] || ""
        textFormat: Text.PlainText
        font.family: "Material Icons"
        font.pixelSize: icon.size
        color: icon.color
    }

    Shape {
        objectName: "crownShape"
        anchors.centerIn: parent
        visible: icon.name === "crown"
        width: 24
        height: 24
        scale: icon.size / 24
        ShapePath {
            strokeWidth: -1
            fillColor: icon.color
            PathSvg { path: "M3 18 L4.6 7.5 L9.2 11.6 L12 4.5 L14.8 11.6 L19.4 7.5 L21 18 Z M3.5 19.6 H20.5 V21.6 H3.5 Z" }
        }
    }
}
