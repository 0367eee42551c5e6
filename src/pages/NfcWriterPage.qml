import QtQuick
import QtQuick.Controls
import QuorvelCheckin

// Route "/nfc-writer": scan a guest's code, then write the guest's client card. Codes come from
// the camera, where there is one, and from the hand-held scanner field (a desk has a scanner
// more often than a camera). All decisions live in NfcWriterPageState.
Page {
    id: page
    // The screen's name for a screen reader (a page is read as a tab of the window).
    title: L10n.tr("NFC.TITLE", L10n.revision)
    objectName: "nfcWriterPage"
    property alias writerState: writer
    property alias scannerField: scannerField

    background: Rectangle { color: Theme.palette.background }

    NfcWriterPageState {
        id: writer
    }

    // The camera fills the screen once shown; without a camera it stays hidden and the field
    // alone takes codes.
    Loader {
        id: camera
        objectName: "camera"
        anchors.fill: parent
        active: writer.cameraShown
        visible: !!item && item.hasCamera
        sourceComponent: QrScanner {
            sink: writer.detections
        }
    }

    // Where the panels leave room for it, a large scanner symbol says what this screen waits for;
    // below the line where the failure hint appears.
    Item {
        anchors.top: scannerField.bottom
        anchors.topMargin: 56
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 500
        anchors.left: parent.left
        anchors.right: parent.right

        Icon {
            objectName: "scanSymbol"
            anchors.centerIn: parent
            visible: writer.cameraShown && parent.height >= 64
            name: "qr_code_scanner"
            size: Math.max(64, Math.min(160, parent.height))
            color: camera.visible ? "white" : Theme.palette.textLight
            opacity: camera.visible ? 0.8 : 0.3
        }
    }

    ToolButton {
        objectName: "backButton"
        Accessible.name: L10n.tr("ICON.BACK", L10n.revision)
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.margins: 8
        // Tab reaches it; a tap leaves the keys with the scanner field.
        focusPolicy: Qt.TabFocus
        contentItem: Icon { name: "arrow_back"; size: 26; color: camera.visible ? "white" : Theme.palette.textPrimary }
        onClicked: writer.onBackPressed()
    }

    ScannerField {
        id: scannerField
        input: writer
        anchors.top: parent.top
        anchors.topMargin: 24
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(parent.width - 160, 560)
        page: page
        // Readable over the camera image too.
        fillColor: camera.visible ? Theme.palette.background : "transparent"
    }

    StaticText {
        objectName: "backgroundText"
        visible: writer.overlay === ScannerOverlay.Failure
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: scannerField.bottom
        anchors.topMargin: 24
        width: Math.min(parent.width - 48, 560)
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: L10n.tr("SCANNER.BACKGROUND_TEXT", L10n.revision)
        textFormat: Text.PlainText
        color: Theme.palette.textLight
        font: Theme.current.titleMedium
    }

    // One box per panel at the bottom centre.
    ScannerOverlayBox {
        objectName: "defaultBox"
        open: writer.overlay === ScannerOverlay.Default
        openHeight: 200
        below: scannerField
        NfcWriterOverlayDefault {
            objectName: "defaultOverlay"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            height: parent.fullHeight
        }
    }

    ScannerOverlayBox {
        objectName: "successBox"
        open: writer.overlay === ScannerOverlay.Success
        openHeight: 500
        below: scannerField
        NfcWriterOverlaySuccess {
            objectName: "successOverlay"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            height: parent.fullHeight
            view: writer.view
            outcome: writer.outcome
            outcomeText: writer.outcomeText
            overlayVisible: writer.overlay === ScannerOverlay.Success
            onWriteRequested: writer.write()
            onResetRequested: writer.requestReset()
        }
    }

    ScannerOverlayBox {
        objectName: "failureBox"
        open: writer.overlay === ScannerOverlay.Failure
        openHeight: 400
        below: scannerField
        ScannerOverlayFailure {
            objectName: "failureOverlay"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            height: parent.fullHeight
            message: writer.errorText
            overlayVisible: writer.overlay === ScannerOverlay.Failure
            onResetRequested: writer.requestReset()
        }
    }
}
