import QtQuick
import QtQuick.Controls
import QuorvelCheckin

// The scanner field of every scanning screen (the door, the kiosk, the card writer). The
// hand-held scanner types a code and presses Enter; its codes reach the field wherever the
// keyboard focus is on the screen, and the focused control never acts on its keys. What a
// submitted text becomes is decided by the screen's state class (`input`).
SexyTextField {
    id: root
    objectName: "scannerField"

    // The screen's state class.
    required property ScannerInputState input
    // The page the field stands on: scanner keys are routed to the field only while that page is
    // the one on view. (The field's own bindings may run before the page's values arrive.)
    required property Item page
    readonly property bool screenActive: page !== null && page.visible
                                         && (page.StackView.view === null || page.StackView.status === StackView.Active)
    // A sheet of the page's own holds the keyboard: the field neither takes the focus nor gets
    // routed keys. (An open PIN keypad anywhere in the window does the same, through `input`.)
    property bool suspended: false
    // The route reported ready the first time the field holds the keyboard; empty: none.
    property string readyRoute: ""
    readonly property alias keyRouter: keyRouter

    label: L10n.tr("SCANNER.INPUT_FIELD", L10n.revision)
    keyboardKind: Qt.ImhEmailCharactersOnly
    textColor: Theme.palette.textLight
    outlineColor: Theme.palette.textLight
    fillColor: "transparent"
    autofocus: true
    // Enough for the longest code and what a scanner adds to it, and no more: a longer burst is
    // refused whole.
    maximumLength: keyRouter.fieldLimit
    onTextChanged: input.inputText = text
    // A staffed screen's field lets go of the keyboard like a submitted form: a code typed while
    // the server answers goes nowhere, and the result decides where the focus goes next.
    submitAction: function(text) {
        if (!root.input.keepsKeyboard)
            focusSink.forceActiveFocus()
        root.input.submitScannerText(text)
    }

    Connections {
        target: root.input
        function onFocusRequested() {
            if (!root.suspended && root.screenActive)
                root.field.forceActiveFocus()
        }
        function onInputTextChanged() {
            if (root.text !== root.input.inputText)
                root.text = root.input.inputText
        }
    }

    ScannerKeyRouter {
        id: keyRouter
        objectName: "keyRouter"
        field: root.field
        active: root.screenActive && root.visible && !root.suspended && !(root.input !== null && root.input.keypadOpen)
        submitWithoutEnter: root.input !== null && root.input.submitWithoutEnter
        onScanned: function(text) { root.input.onScanRouted(text) }
        onBurstWithoutEnter: function(text) { root.input.onBurstRouted(text) }
        onFieldBurstEnded: root.submitAction(root.text)
        onScanTooLong: root.input.onScanTooLong()
    }

    // The first time the field holds the keyboard, the door is ready; the start's length goes to
    // the log.
    Connections {
        target: root.field
        enabled: root.readyRoute !== ""
        function onActiveFocusChanged() {
            if (root.field.activeFocus)
                QuorvelScanner.reportReady(root.readyRoute, root.Window.window)
        }
    }

    // Takes the keyboard while no field should: keys typed here go nowhere.
    Item {
        id: focusSink
        objectName: "focusSink"
    }
}
