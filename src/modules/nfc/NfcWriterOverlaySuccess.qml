import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QuorvelCheckin

// The card writer's panel for a found guest: the write button, how the last card session ended,
// the guest's e-mail address and the reset button. The write button's colour tells whether a card
// session is open.
ScannerOverlayCard {
    id: root
    // An NfcWriterView.
    property nfcWriterView view
    property bool overlayVisible: false
    // An NfcWriterPageState.Outcome and its line.
    property int outcome: NfcWriterPageState.None
    property string outcomeText: ""
    signal writeRequested()
    signal resetRequested()

    implicitHeight: 500
    color: Theme.palette.accentColor
    contentVisible: overlayVisible
    spacing: 16

    AbstractButton {
        id: writeButton
        objectName: "writeButton"
        Accessible.name: L10n.tr("ICON.WRITE_CARD", L10n.revision)
        Layout.alignment: Qt.AlignHCenter
        implicitWidth: 168
        implicitHeight: 168
        // The scanner field keeps the keys: a tap does not take them, only Tab does (and the
        // next code still reaches the field through the scanner's key router).
        focusPolicy: Qt.TabFocus
        readonly property color foreground: root.view.writeColor

        background: Rectangle {
            radius: 16
            color: "white"
            opacity: writeButton.down ? 0.85 : 1
        }
        contentItem: Item {
            Column {
                anchors.centerIn: parent
                spacing: 2
                Icon {
                    objectName: "writeArrow"
                    anchors.horizontalCenter: parent.horizontalCenter
                    name: "arrow_upward"
                    size: 36
                    color: writeButton.foreground
                }
                Icon {
                    objectName: "writeSymbol"
                    anchors.horizontalCenter: parent.horizontalCenter
                    name: "nfc"
                    size: 64
                    color: writeButton.foreground
                }
                Text {
                    objectName: "writeLabel"
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: "NFC beschreiben"
                    textFormat: Text.PlainText
                    color: writeButton.foreground
                    font.family: Theme.current.fontFamily
                    font.pixelSize: 15
                    font.weight: Font.Bold
                }
            }
        }
        onClicked: root.writeRequested()
    }
    // How the last card session ended, on the screen's own background so it stands out from the
    // panel and reads at a glance in either theme; announced as it appears.
    Rectangle {
        id: outcomeBox
        objectName: "outcome"
        Layout.fillWidth: true
        Layout.preferredHeight: outcomeRow.implicitHeight + 24
        visible: root.outcome !== NfcWriterPageState.None
        radius: 16
        color: Theme.palette.background
        readonly property bool written: root.outcome === NfcWriterPageState.Written
        Accessible.role: Accessible.Notification
        Accessible.name: root.outcomeText

        RowLayout {
            id: outcomeRow
            anchors.centerIn: parent
            spacing: 12
            Icon {
                objectName: "outcomeIcon"
                name: outcomeBox.written ? "check_circle" : "warning"
                size: 36
                color: outcomeBox.written ? Theme.palette.accentColor : Theme.palette.errorColor
            }
            StaticText {
                objectName: "outcomeText"
                Layout.maximumWidth: outcomeBox.width - 36 - 12 - 32
                text: root.outcomeText
                // Holds the guest's name from the server: shown as it is, never as markup.
                textFormat: Text.PlainText
                color: Theme.palette.textPrimary
                font: Theme.current.titleLarge
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
        }
    }
    StaticText {
        objectName: "mail"
        Layout.fillWidth: true
        text: root.view.mailText
        // The server's record: shown as it is, never as markup.
        textFormat: Text.PlainText
        color: Theme.palette.textScanner
        font: Theme.current.titleLarge
        horizontalAlignment: Text.AlignHCenter
        elide: Text.ElideMiddle
    }
    CustomButton {
        objectName: "resetButton"
        Layout.fillWidth: true
        focusPolicy: Qt.TabFocus
        backgroundColor: Theme.palette.accentColor
        textColor: Theme.palette.textScanner
        borderColor: Theme.palette.textScanner
        label: L10n.tr("SCANNER.RESET_BUTTON", L10n.revision)
        tapAction: function() { root.resetRequested() }
    }
}
