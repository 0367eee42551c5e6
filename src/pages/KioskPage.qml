import QtQuick
import QtQuick.Controls
import QuorvelCheckin

// The self-service door: the scanner field at the top, a nearly invisible lock at the top left,
// and at the bottom one of four cards (waiting, success, failure, agreements), which slides up in
// half a second. All decisions live in KioskPageState.
Page {
    id: page
    // The screen's name for a screen reader (a page is read as a tab of the window).
    title: L10n.tr("KIOSK_SCANNER.PAGE_TITLE", L10n.revision)
    objectName: "kioskPage"
    property alias kioskState: kiosk
    property alias scannerField: scannerField
    property alias unlockSheet: unlockSheet

    background: Rectangle { color: Theme.palette.background }

    KioskPageState {
        id: kiosk
        onUnlockRequested: unlockSheet.open()
        onUnlockSheetDone: unlockSheet.close()
    }

    // A guest's code reaches the field wherever the keyboard focus is (a card's buttons after a
    // tap). Not while the unlock sheet is open: its digits are a PIN, never a code. A station
    // locked as a kiosk starts here: the first time the field holds the keyboard, the door is ready.
    ScannerField {
        id: scannerField
        input: kiosk
        anchors.top: parent.top
        anchors.topMargin: 24
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(parent.width - 160, 560)
        page: page
        suspended: unlockSheet.visible
        readyRoute: "/kiosk"
    }

    StaticText {
        objectName: "errorBackgroundText"
        visible: kiosk.overlay === ScannerOverlay.Failure
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: scannerField.bottom
        anchors.topMargin: 32
        width: Math.min(parent.width - 48, 560)
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: L10n.tr("KIOSK_SCANNER.ERROR_BACKGROUND_TEXT", L10n.revision)
        textFormat: Text.PlainText
        color: Theme.palette.textLight
        font: Theme.current.titleMedium
    }

    CameraPositionOverlay {
        anchors.fill: parent
    }

    // Black or white at 12 %: staff know where it is, guests hardly see it.
    AbstractButton {
        id: lockButton
        objectName: "lockButton"
        Accessible.name: L10n.tr("ICON.UNLOCK", L10n.revision)
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.margins: 8
        implicitWidth: 56
        implicitHeight: 56
        // Tab reaches it (staff on a keyboard); a tap leaves the keys with the scanner field.
        focusPolicy: Qt.TabFocus
        contentItem: Item {
            Icon {
                anchors.centerIn: parent
                name: "lock"
                size: 28
                color: Theme.isDark ? "white" : "black"
                opacity: KioskStyle.lockOpacity
            }
        }
        onClicked: kiosk.onUnlockButtonPressed()
    }

    // One box per panel at the bottom centre.
    ScannerOverlayBox {
        objectName: "waitingBox"
        open: kiosk.overlay === ScannerOverlay.Default
        openHeight: 250
        below: scannerField
        KioskScannerOverlayDefault {
            objectName: "waitingCard"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            height: parent.fullHeight
            overlayVisible: kiosk.overlay === ScannerOverlay.Default
        }
    }

    ScannerOverlayBox {
        objectName: "successBox"
        open: kiosk.overlay === ScannerOverlay.Success
        openHeight: 430
        below: scannerField
        KioskScannerOverlaySuccess {
            objectName: "successCard"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            height: parent.fullHeight
            view: kiosk.view
            overlayVisible: kiosk.overlay === ScannerOverlay.Success
        }
    }

    ScannerOverlayBox {
        objectName: "failureBox"
        open: kiosk.overlay === ScannerOverlay.Failure
        openHeight: 400
        below: scannerField
        KioskScannerOverlayFailure {
            objectName: "failureCard"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            height: parent.fullHeight
            overlayVisible: kiosk.overlay === ScannerOverlay.Failure
        }
    }

    ScannerOverlayBox {
        objectName: "signatureBox"
        open: kiosk.overlay === ScannerOverlay.Signature
        openHeight: 600
        below: scannerField
        ScannerOverlaySignature {
            objectName: "signatureOverlay"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            height: parent.fullHeight
            agreements: kiosk.agreements
            onSubmitted: function(results) { kiosk.submitAgreements(results) }
            onCanceled: kiosk.onAgreementsCanceled()
        }
    }

    KioskSheet {
        id: unlockSheet
        objectName: "unlockSheet"
        // Back to the scanner field, so the next guest's code lands there.
        onClosed: kiosk.unlockSheetClosed()

        NumericKeypad {
            objectName: "unlockKeypad"
            anchors.horizontalCenter: parent.horizontalCenter
            keypad: kiosk.unlockKeypad
        }
    }

    // Asked for at every showing: a screen shown before may have let the lock go meanwhile.
    Component.onCompleted: kiosk.enableWakeLock()
    onVisibleChanged: if (visible) kiosk.enableWakeLock()
}
