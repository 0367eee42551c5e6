import QtQuick
import QtQuick.Controls
import QuorvelCheckin

// The door screen: the scanner field at the top, and at the bottom the overlay of the last
// result, which slides up in half a second. All decisions live in CheckInPageState.
Page {
    id: page
    // The screen's name for a screen reader (a page is read as a tab of the window).
    title: L10n.tr("NAV.CHECK_IN", L10n.revision)
    objectName: "checkInPage"
    property alias checkInState: checkIn
    property alias scannerField: scannerField

    background: Rectangle { color: Theme.palette.background }

    CheckInPageState {
        id: checkIn
    }

    ScannerField {
        id: scannerField
        input: checkIn
        anchors.top: parent.top
        anchors.topMargin: 24
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(parent.width - 48, 560)
        page: page
        readyRoute: "/"
    }

    StaticText {
        textFormat: Text.PlainText
        objectName: "backgroundText"
        visible: checkIn.overlay === ScannerOverlay.Failure
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: scannerField.bottom
        anchors.topMargin: 32
        width: Math.min(parent.width - 48, 560)
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: L10n.tr("SCANNER.BACKGROUND_TEXT", L10n.revision)
        color: Theme.palette.textLight
        font: Theme.current.titleMedium
    }

    // One box per panel at the bottom centre.
    ScannerOverlayBox {
        objectName: "defaultBox"
        open: checkIn.overlay === ScannerOverlay.Default
        openHeight: 200
        below: scannerField
        ScannerOverlayDefault {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            height: parent.fullHeight
            onSettingsRequested: checkIn.navigateToSettings()
        }
    }

    ScannerOverlayBox {
        objectName: "successBox"
        open: checkIn.overlay === ScannerOverlay.Success
        openHeight: 430
        below: scannerField
        ScannerOverlaySuccess {
            objectName: "successOverlay"
            visible: !checkIn.view.ticketScan
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            height: parent.fullHeight
            view: checkIn.view
            overlayVisible: checkIn.overlay === ScannerOverlay.Success
            onPrintRequested: checkIn.print()
            onDetailsRequested: checkIn.navigateToGuestDetails()
        }
        ScannerOverlayTicketSuccess {
            objectName: "ticketSuccessOverlay"
            visible: checkIn.view.ticketScan
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            height: parent.fullHeight
            view: checkIn.view
            overlayVisible: checkIn.overlay === ScannerOverlay.Success
            onDetailsRequested: checkIn.navigateToGuestDetails()
        }
    }

    ScannerOverlayBox {
        objectName: "failureBox"
        open: checkIn.overlay === ScannerOverlay.Failure
        openHeight: 400
        below: scannerField
        ScannerOverlayFailure {
            objectName: "failureOverlay"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            height: parent.fullHeight
            message: checkIn.view.failureMessage
            overlayVisible: checkIn.overlay === ScannerOverlay.Failure
            guestKnown: checkIn.view.guestKnown
            onResetRequested: checkIn.reset()
            onDetailsRequested: checkIn.navigateToGuestDetails()
        }
    }

    ScannerOverlayBox {
        objectName: "signatureBox"
        open: checkIn.overlay === ScannerOverlay.Signature
        openHeight: 600
        below: scannerField
        ScannerOverlaySignature {
            objectName: "signatureOverlay"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            height: parent.fullHeight
            agreements: checkIn.agreements
            onSubmitted: function(results) { checkIn.submitAgreements(results) }
            onCanceled: checkIn.onAgreementsCanceled()
        }
    }

    // Asked for at every showing: a screen shown on top may have let the lock go meanwhile.
    Component.onCompleted: checkIn.enableWakeLock()
    onVisibleChanged: if (visible) checkIn.enableWakeLock()
}
