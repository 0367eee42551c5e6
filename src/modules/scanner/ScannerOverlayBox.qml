import QtQuick

// The place of one result panel at the bottom centre of a scanning screen: its height slides
// between 0 and the open height in half a second, so panels rise and collapse.
Item {
    property bool open: false
    property int openHeight: 0

    anchors.bottom: parent.bottom
    anchors.horizontalCenter: parent.horizontalCenter
    width: Math.min(parent.width, 760)
    height: open ? openHeight : 0
    clip: true
    // A collapsed panel's buttons are no stops for Tab.
    visible: height > 0
    Behavior on height { NumberAnimation { duration: 500; easing.type: Easing.OutCubic } }
}
