import QtQuick
import QtQuick.Layouts
import QuorvelCheckin

// The agreements a guest answers before the check-in: one at a time, each with a signature pad,
// a submit button and a decline (or cancel) button. Sits at the bottom centre of its host's box.
Item {
    id: root
    // The guest's agreements (an AgreementList) in the server's order; the overlay sorts them.
    property alias agreements: overlayState.agreements
    signal submitted(var results)
    signal canceled()

    implicitWidth: 720
    implicitHeight: 600

    ScannerOverlaySignatureState {
        id: overlayState
        pad: signaturePad
        onSubmitted: (results) => root.submitted(results)
        onCanceled: root.canceled()
    }

    // Only the top corners are rounded: the card reaches one radius below the box, which clips it.
    Item {
        id: box
        anchors.bottom: parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(parent.width, 720)
        height: parent.height
        clip: true

        Rectangle {
            id: card
            objectName: "signatureCard"
            width: parent.width
            height: parent.height + radius
            radius: 20
            color: Theme.palette.backgroundOverlay
        }

        ColumnLayout {
            id: column
            objectName: "signatureColumn"
            visible: overlayState.hasCurrent
            anchors.centerIn: parent
            width: parent.width - 48
            // On a low window the pad gives up height first, so the buttons stay on the card.
            height: Math.min(implicitHeight, parent.height - 24)
            spacing: 12

            StaticText {
                textFormat: Text.PlainText
                objectName: "agreementTitle"
                Layout.fillWidth: true
                text: overlayState.displayName
                color: Theme.palette.textOverlay
                font: Theme.current.headlineMedium
                horizontalAlignment: Text.AlignHCenter
                elide: Text.ElideRight
                maximumLineCount: 1
            }

            StaticText {
                textFormat: Text.PlainText
                objectName: "agreementDescription"
                Layout.fillWidth: true
                text: overlayState.description
                color: Theme.palette.textLight
                font: Theme.current.bodyMedium
                horizontalAlignment: Text.AlignHCenter
                elide: Text.ElideRight
                maximumLineCount: 1
            }

            Rectangle {
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.preferredHeight: 250
                Layout.minimumHeight: 100
                color: Qt.rgba(0xE0 / 255, 0xE0 / 255, 0xE0 / 255, 50 / 255)

                SignaturePad {
                    id: signaturePad
                    objectName: "signaturePad"
                    anchors.fill: parent
                    // A drawing area: a screen reader says what it is for and where to sign.
                    Accessible.role: Accessible.Canvas
                    Accessible.name: L10n.tr("FORMS.SIGNATURE_PAD", L10n.revision)
                }
            }

            CustomButton {
                objectName: "submitButton"
                Layout.fillWidth: true
                disableBorder: true
                label: L10n.tr("FORMS.SUBMIT_BUTTON", L10n.revision)
                backgroundColor: overlayState.isSigned ? Theme.palette.successColor : Theme.palette.backgroundCheckInButton
                textColor: overlayState.isSigned ? Theme.palette.textScanner : Theme.palette.textLight
                tapAction: () => overlayState.onConfirm()
            }

            CustomButton {
                objectName: "declineButton"
                Layout.fillWidth: true
                disableBorder: true
                label: L10n.tr(overlayState.declineLabelKey, L10n.revision)
                backgroundColor: Theme.palette.backgroundCheckInButton
                tapAction: () => overlayState.onDecline()
            }
        }
    }
}
