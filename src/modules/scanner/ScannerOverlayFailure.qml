import QtQuick
import QtQuick.Layouts
import QuorvelCheckin

// The failure panel: a warning, the pipeline's message, the reset button and, for a known guest,
// the details button.
ScannerOverlayCard {
    id: root
    property string message
    property bool overlayVisible: false
    property bool guestKnown: false
    signal resetRequested()
    signal detailsRequested()

    implicitHeight: 400
    color: Theme.palette.errorColor
    contentVisible: overlayVisible
    announcement: root.message
    spacing: 14

    Icon {
        objectName: "warningIcon"
        Layout.alignment: Qt.AlignHCenter
        name: "warning"
        size: 72
        color: Theme.palette.textScanner
    }
    StaticText {
        objectName: "message"
        Layout.fillWidth: true
        text: root.message
        // The server's own words: shown as they are, never as markup.
        textFormat: Text.PlainText
        color: Theme.palette.textScanner
        font: Theme.current.titleLarge
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
    }
    RowLayout {
        Layout.fillWidth: true
        spacing: 12

        CustomButton {
            objectName: "resetButton"
            Layout.fillWidth: true
            backgroundColor: Theme.palette.errorColor
            textColor: Theme.palette.textScanner
            borderColor: Theme.palette.textScanner
            label: L10n.tr("SCANNER.RESET_BUTTON", L10n.revision)
            tapAction: function() { root.resetRequested() }
        }
        CustomIconButton {
            id: detailsButton
            objectName: "detailsButton"
            Layout.fillWidth: true
            visible: root.guestKnown
            label: L10n.tr("SCANNER.GUEST_DETAILS_BUTTON", L10n.revision)
            iconSize: 24
            backgroundColor: Theme.palette.textScanner
            foregroundColor: Theme.palette.errorColor
            tapAction: function() { root.detailsRequested() }
            iconName: "person"
        }
    }
}
