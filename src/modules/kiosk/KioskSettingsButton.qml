import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QuorvelCheckin

// The settings page's kiosk block: the question, the "Pin auswählen" button with its arrow and a
// help button. The button opens the PIN sheet; a PIN chosen twice switches the kiosk on.
Item {
    id: root
    property alias lockState: lock
    property alias pinSheet: pinSheet

    implicitWidth: 360
    implicitHeight: row.implicitHeight

    KioskLockState {
        id: lock
        onKeypadRequested: pinSheet.open()
        onKioskEnabled: pinSheet.close()
    }

    RowLayout {
        id: row
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: 12

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 8

            StaticText {
                objectName: "kioskTitle"
                Layout.fillWidth: true
                text: "Self Checkin aktivieren?"
                textFormat: Text.PlainText
                color: Theme.palette.textPrimary
                font.family: Theme.current.fontFamily
                font.pixelSize: 15
                font.bold: true
                wrapMode: Text.Wrap
            }

            // The print dialogue's "print to file" would let a guest browse the file system.
            StaticText {
                objectName: "kioskPrintNote"
                Layout.fillWidth: true
                text: "Im Self Checkin wird ohne Druckdialog auf dem Standarddrucker des Systems gedruckt."
                textFormat: Text.PlainText
                // Body text: the light grey of hints is too faint to read on the page.
                color: Theme.palette.textPrimary
                font.family: Theme.current.fontFamily
                font.pixelSize: 13
                wrapMode: Text.Wrap
            }

            Item {
                Layout.fillWidth: true
                implicitHeight: pinButton.implicitHeight

                CustomButton {
                    id: pinButton
                    objectName: "kioskPinButton"
                    anchors.fill: parent
                    backgroundColor: Theme.palette.background
                    textColor: Theme.palette.accentColor
                    label: "Pin auswählen"
                    textCenter: false
                    boldText: false
                    tapAction: function() { lock.onKioskModeButtonPressed() }
                }
                AbstractButton {
                    objectName: "kioskArrowButton"
                    Accessible.name: pinButton.label
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    implicitWidth: 48
                    implicitHeight: 48
                    contentItem: Item {
                        Icon {
                            anchors.centerIn: parent
                            name: "arrow_forward"
                            size: 22
                            color: Theme.palette.accentColor
                        }
                    }
                    onClicked: lock.onKioskModeButtonPressed()
                }
            }
        }

        AbstractButton {
            id: helpButton
            objectName: "kioskHelpButton"
            Accessible.name: L10n.tr("ICON.HELP", L10n.revision)
            Layout.alignment: Qt.AlignVCenter
            implicitWidth: 32
            implicitHeight: 32
            background: Rectangle {
                radius: width / 2
                color: Theme.palette.secondaryColor
                opacity: helpButton.down ? 0.7 : 1
            }
            contentItem: Item {
                Icon {
                    anchors.centerIn: parent
                    name: "help"
                    size: 20
                    color: Theme.palette.background
                }
            }
            onClicked: helpSheet.open()
        }
    }

    HelpSheet {
        id: helpSheet
        objectName: "kioskHelpSheet"
        markdown: lock.helpText
    }

    KioskSheet {
        id: pinSheet
        objectName: "kioskPinSheet"

        NumericSelectPWKeypad {
            objectName: "choosePinKeypad"
            anchors.horizontalCenter: parent.horizontalCenter
            keypad: lock.keypad
        }
    }
}
