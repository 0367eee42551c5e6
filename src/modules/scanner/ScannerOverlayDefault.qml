import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QuorvelCheckin

// The neutral panel shown while waiting for a code: the title, the check-in and escort modes with
// the settings button, and the client card event.
ScannerOverlayCard {
    id: root
    signal settingsRequested()

    implicitHeight: 200
    color: Theme.palette.backgroundOverlay

    ScannerOverlayDefaultState { id: overlayState }

    StaticText {
        textFormat: Text.PlainText
        objectName: "title"
        Layout.fillWidth: true
        text: L10n.tr("SCANNER.DEFAULT_TITLE", L10n.revision)
        color: Theme.palette.textOverlay
        font: Theme.current.headlineMedium
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
    }
    RowLayout {
        id: modesRow
        Layout.alignment: Qt.AlignHCenter
        // Only as wide as the modes need, so the gear sits beside them.
        Layout.fillWidth: false
        spacing: 6

        StaticText {
            textFormat: Text.PlainText
            objectName: "modesLine"
            Layout.maximumWidth: root.width - 40 - settingsButton.implicitWidth - modesRow.spacing
            text: overlayState.modesLine
            color: Theme.palette.textLight
            font: Theme.current.titleMedium
            elide: Text.ElideRight
        }
        AbstractButton {
            id: settingsButton
            objectName: "settingsButton"
            Accessible.name: L10n.tr("ICON.SETTINGS", L10n.revision)
            implicitWidth: 40
            implicitHeight: 40
            contentItem: Item {
                Icon {
                    anchors.centerIn: parent
                    name: "settings"
                    size: 24
                    color: Theme.palette.textLight
                    opacity: settingsButton.down ? 0.6 : 1
                }
            }
            onClicked: root.settingsRequested()
        }
    }
    StaticText {
        textFormat: Text.PlainText
        objectName: "eventLine"
        Layout.fillWidth: true
        visible: overlayState.eventLineShown
        text: overlayState.eventLine
        color: Theme.palette.textLight
        font: Theme.current.bodyMedium
        horizontalAlignment: Text.AlignHCenter
        maximumLineCount: 1
        elide: Text.ElideRight
    }
}
