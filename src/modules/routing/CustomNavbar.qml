import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QuorvelCheckin

// A frame around one page with the navigation bar below it. The frame keeps its size when an
// on-screen keyboard opens.
FocusScope {
    id: root
    property url pageUrl
    property var pageProperties: ({})

    CustomNavbarState {
        id: navbar
    }

    Loader {
        id: page
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: bar.top
        focus: true
        Component.onCompleted: setSource(root.pageUrl, root.pageProperties)
    }

    Rectangle {
        id: bar
        objectName: "navbar"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 64
        color: Theme.palette.background

        Rectangle {
            anchors.top: parent.top
            width: parent.width
            height: 1
            color: Theme.palette.dividerColor
        }

        RowLayout {
            anchors.fill: parent
            spacing: 0

            Repeater {
                model: [
                    { key: "NAV.SEARCH", icon: "search", name: "navSearch" },
                    { key: "NAV.CHECK_IN", icon: "qr_code_scanner", name: "navCheckIn" },
                    { key: "NAV.MORE", icon: "more_horiz", name: "navMore" }
                ]
                delegate: AbstractButton {
                    objectName: modelData.name
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    readonly property bool selected: navbar.currentIndex === index
                    readonly property color tint: selected ? Theme.palette.accentColor : Theme.palette.textLight
                    Accessible.role: Accessible.PageTab
                    Accessible.name: L10n.tr(modelData.key, L10n.revision)
                    Accessible.selected: selected
                    contentItem: Column {
                        spacing: 2
                        topPadding: 8
                        Icon {
                            anchors.horizontalCenter: parent.horizontalCenter
                            name: modelData.icon
                            size: 24
                            color: tint
                        }
                        Text {
                            textFormat: Text.PlainText
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: L10n.tr(modelData.key, L10n.revision)
                            font: Theme.current.labelMedium
                            color: tint
                        }
                    }
                    onClicked: {
                        if (index === 0)
                            navbar.onSearchPressed()
                        else if (index === 1)
                            navbar.onCheckinPressed()
                        else
                            navbar.onMorePressed()
                    }
                }
            }
        }
    }
}
