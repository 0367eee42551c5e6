import QtQuick

// Says `text` through a screen reader when it appears, and again whenever it changes while
// `active`. Qt 6.4 offers no announcement of its own; the accessibility bus reports an object
// with the notification role as it starts showing, which screen readers (Orca) read out. The
// object shows only once the text of this turn of the event loop is settled, so a panel whose
// record arrives a moment after it opened is announced with its final words, once.
Item {
    id: announcer
    property string text
    property bool active: false
    // What was said last: the notification's name.
    property string said

    width: 1
    height: 1
    visible: false
    Accessible.role: Accessible.Notification
    Accessible.name: said

    function show() {
        if (!announcer.active || announcer.text.length === 0)
            return
        announcer.said = announcer.text
        announcer.visible = true
    }
    function refresh() {
        announcer.visible = false
        Qt.callLater(announcer.show)
    }
    onTextChanged: refresh()
    onActiveChanged: refresh()
}
