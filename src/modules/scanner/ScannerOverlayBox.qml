import QtQuick

// The place of one result panel at the bottom centre of a scanning screen: its height slides
// between 0 and the open height in half a second, so panels rise and collapse. On a low window (a
// desktop scaled to 200 %) the panel stops below `below`, the scanner field, and its card
// scrolls what does not fit.
Item {
    property bool open: false
    property int openHeight: 0
    property Item below: null
    readonly property real fullHeight: below ? Math.max(0, Math.min(openHeight, parent.height - below.y - below.height - 12))
                                             : openHeight

    anchors.bottom: parent.bottom
    anchors.horizontalCenter: parent.horizontalCenter
    width: Math.min(parent.width, 760)
    height: open ? fullHeight : 0
    clip: true
    // A collapsed panel's buttons are no stops for Tab.
    visible: height > 0
    Behavior on height { NumberAnimation { duration: 500; easing.type: Easing.OutCubic } }
}
