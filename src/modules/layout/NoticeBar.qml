import QtQuick
import QtQuick.Controls
import QuorvelCheckin

// The floating notice at the top: red, green or grey, 3 seconds, swipe it away vertically.
Item {
    id: root
    height: bubble.height + 16
    z: 100

    NoticeBarState {
        id: notice
    }

    Announcer {
        text: notice.message
        active: notice.shown
    }

    Rectangle {
        id: bubble
        objectName: "noticeBar"
        property real dragOffset: 0
        width: parent.width
        y: (notice.shown ? 12 : -height - 24) + dragOffset
        height: message.implicitHeight + 28
        radius: 10
        color: notice.color
        visible: notice.shown || y > -height
        opacity: notice.shown ? 1 : 0

        Behavior on y { enabled: drag.active === false; NumberAnimation { duration: 220; easing.type: Easing.OutCubic } }
        Behavior on opacity { NumberAnimation { duration: 220 } }

        StaticText {
            textFormat: Text.PlainText
            id: message
            objectName: "noticeText"
            // Read as the announcement.
            Accessible.ignored: true
            anchors.verticalCenter: parent.verticalCenter
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.margins: 16
            text: notice.message
            color: Theme.extras.noticeText
            wrapMode: Text.Wrap
            font.family: Theme.current.fontFamily
            font.pixelSize: 15
        }

        DragHandler {
            id: drag
            target: null
            xAxis.enabled: false
            onTranslationChanged: bubble.dragOffset = translation.y
            onActiveChanged: {
                if (!active) {
                    if (Math.abs(bubble.dragOffset) > 24)
                        notice.dismiss()
                    bubble.dragOffset = 0
                }
            }
        }
    }
}
