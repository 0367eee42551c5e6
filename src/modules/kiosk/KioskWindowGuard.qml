import QtQuick
import QuorvelCheckin

// Keeps the main window in the kiosk while it is locked (full screen, no way back, no closing
// without the PIN). Lives in the main window, beside the application frame, so it survives a
// rebuilt frame and a sign-out.
Item {
    id: guard
    property alias lockState: windowLock
    property alias closeSheet: sheet

    KioskWindowLockState {
        id: windowLock
        window: guard.Window.window
        onKeypadRequested: sheet.open()
        onKeypadDone: sheet.close()
    }

    KioskSheet {
        id: sheet
        objectName: "closeKeypadSheet"
        onClosed: windowLock.keypadClosed()

        NumericKeypad {
            objectName: "closeKeypad"
            anchors.horizontalCenter: parent.horizontalCenter
            keypad: windowLock.keypad
        }
    }
}
