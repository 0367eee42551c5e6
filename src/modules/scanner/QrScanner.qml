import QtQuick
import QtMultimedia
import QuorvelCheckin

// The live camera image with QR detection. Every detection goes to the host's stream (`sink`);
// the host decides what it means. Without a camera the area stays black.
Item {
    id: root

    // The host screen's detection stream.
    property DetectionStream sink
    readonly property bool hasCamera: devices.videoInputs.length > 0
    // A desktop webcam already sends wide frames; turning those would show the picture sideways.
    readonly property bool cameraWide: output.sourceRect.width > output.sourceRect.height
    // Re-evaluated on every size change, so turning the screen switches the layout.
    readonly property bool landscape: scanner.isLandscape(width, height) && !cameraWide

    clip: true

    QrScannerState {
        id: scanner
        sink: root.sink
    }

    MediaDevices {
        id: devices
    }

    Rectangle {
        anchors.fill: parent
        color: "black"
    }

    // Landscape with an upright (portrait) camera: a 1:2 box as large as fits, turned a quarter
    // turn clockwise about its centre and scaled by 1.6, so the camera image covers the wide
    // screen. Otherwise: the whole area.
    Item {
        id: cameraBox
        objectName: "cameraBox"
        anchors.centerIn: parent
        width: root.landscape ? Math.min(root.width, root.height / 2) : root.width
        height: root.landscape ? width * 2 : root.height
        transformOrigin: Item.Center
        rotation: root.landscape ? 90 : 0
        scale: root.landscape ? 1.6 : 1

        VideoOutput {
            id: output
            objectName: "videoOutput"
            anchors.fill: parent
            fillMode: VideoOutput.PreserveAspectCrop
        }
    }

    // A session only where there is a camera; a desktop without one just shows the black area.
    Loader {
        active: root.hasCamera
        sourceComponent: Item {
            CaptureSession {
                videoOutput: output
                camera: Camera {
                    cameraDevice: devices.defaultVideoInput
                    active: true
                    // Camera failures are not the user's business here: the view just stays empty.
                    onErrorOccurred: function (error, errorString) {}
                }
            }
        }
    }

    QrFrameDecoder {
        videoSink: output.videoSink
        onDetected: function (detection) { scanner.onQrCodeDetected(detection) }
    }
}
