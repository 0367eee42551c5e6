import QtQuick
import QtQuick.Controls
import QuorvelCheckin

// The door screen: the scanner field at the top, and at the bottom the overlay of the last
// result, which slides up in half a second. All decisions live in CheckInPageState.
Page {
    id: page
    objectName: "checkInPage"
    property alias checkInState: checkIn
    property alias scannerField: scannerField

    background: Rectangle { color: Theme.palette.background }

    CheckInPageState {
        id: checkIn
        onFocusRequested: scannerField.field.forceActiveFocus()
        onInputTextChanged: if (scannerField.text !== checkIn.inputText) scannerField.text = checkIn.inputText
    }

    Text {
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

    SexyTextField {
        id: scannerField
        objectName: "scannerField"
        anchors.top: parent.top
        anchors.topMargin: 24
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(parent.width - 48, 560)
        label: L10n.tr("SCANNER.INPUT_FIELD", L10n.revision)
        keyboardKind: Qt.ImhEmailCharactersOnly
        textColor: Theme.palette.textLight
        outlineColor: Theme.palette.textLight
        fillColor: "transparent"
        autofocus: true
        // Enough for the longest code and what a scanner adds to it, and no more: a longer
        // burst is refused whole.
        maximumLength: keyRouter.fieldLimit
        onTextChanged: checkIn.inputText = text
        // Like a submitted form, the field lets go of the keyboard: a code typed while the
        // server answers goes nowhere, and the result decides where the focus goes next.
        submitAction: function(text) {
            focusSink.forceActiveFocus()
            checkIn.submitScannerText(text)
        }
    }

    // A scanner's code reaches the field wherever the keyboard focus is on this screen, and the
    // focused control never acts on its keys.
    ScannerKeyRouter {
        id: keyRouter
        objectName: "keyRouter"
        field: scannerField.field
        active: page.visible && (page.StackView.view === null || page.StackView.status === StackView.Active)
        submitWithoutEnter: checkIn.submitWithoutEnter
        onScanned: function(text) { checkIn.onScanRouted(text) }
        onBurstWithoutEnter: function(text) { checkIn.onBurstRouted(text) }
        onFieldBurstEnded: scannerField.submitAction(scannerField.text)
        onScanTooLong: checkIn.onScanTooLong()
    }

    // The first time the scanner field holds the keyboard, the door is ready; the start's
    // length goes to the log.
    Connections {
        target: scannerField.field
        function onActiveFocusChanged() {
            if (scannerField.field.activeFocus)
                QuorvelScanner.reportReady("/", page.Window.window)
        }
    }

    // Takes the keyboard while no field should: keys typed here go nowhere.
    Item {
        id: focusSink
        objectName: "focusSink"
    }

    // One box per panel at the bottom centre.
    ScannerOverlayBox {
        objectName: "defaultBox"
        open: checkIn.overlay === ScannerOverlay.Default
        openHeight: 200
        ScannerOverlayDefault {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            height: parent.openHeight
            onSettingsRequested: checkIn.navigateToSettings()
        }
    }

    ScannerOverlayBox {
        objectName: "successBox"
        open: checkIn.overlay === ScannerOverlay.Success
        openHeight: 430
        ScannerOverlaySuccess {
            objectName: "successOverlay"
            visible: !checkIn.view.ticketScan
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            height: parent.openHeight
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
            height: parent.openHeight
            view: checkIn.view
            overlayVisible: checkIn.overlay === ScannerOverlay.Success
            onDetailsRequested: checkIn.navigateToGuestDetails()
        }
    }

    ScannerOverlayBox {
        objectName: "failureBox"
        open: checkIn.overlay === ScannerOverlay.Failure
        openHeight: 400
        ScannerOverlayFailure {
            objectName: "failureOverlay"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            height: parent.openHeight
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
        ScannerOverlaySignature {
            objectName: "signatureOverlay"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            height: parent.openHeight
            agreements: checkIn.agreements
            onSubmitted: function(results) { checkIn.submitAgreements(results) }
            onCanceled: checkIn.onAgreementsCanceled()
        }
    }

    // Asked for at every showing: a screen shown on top may have let the lock go meanwhile.
    Component.onCompleted: checkIn.enableWakeLock()
    onVisibleChanged: if (visible) checkIn.enableWakeLock()
}
