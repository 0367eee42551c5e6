import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QuorvelCheckin

// The rounded card every scan result panel is drawn on: a centred column that scrolls inside the
// card when it is taller than the card.
Rectangle {
    id: card
    default property alias content: column.data
    property bool contentVisible: true
    property real spacing: 8
    // The result in one line, announced to a screen reader as the panel appears; a card without
    // one (a waiting card) is read, not announced.
    property string announcement

    implicitWidth: 640
    implicitHeight: 400
    radius: 24

    Announcer {
        text: card.announcement
        active: card.contentVisible
    }

    Flickable {
        id: scroller
        objectName: "overlayScroller"
        anchors.fill: parent
        anchors.margins: 20
        visible: card.contentVisible
        contentWidth: width
        contentHeight: column.implicitHeight
        interactive: contentHeight > height
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollIndicator.vertical: ScrollIndicator {}

        ColumnLayout {
            id: column
            width: scroller.width
            // Centred while it fits; from the top (and scrolling) once it does not.
            y: Math.max(0, (scroller.height - implicitHeight) / 2)
            spacing: card.spacing
        }
    }
}
