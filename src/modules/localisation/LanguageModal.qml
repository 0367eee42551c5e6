import QtQuick
import QuorvelCheckin

// The language choice: one button per supported language, the current one green.
CustomBottomModal {
    id: root
    property alias languageCodes: modalState.languageCodes

    LanguageModalState {
        id: modalState
    }

    Repeater {
        model: modalState.buttons
        delegate: CustomButton {
            objectName: "language_" + modelData.code
            width: root.width - 32
            label: modelData.name
            textColor: Theme.palette.background
            disableBorder: true
            backgroundColor: modelData.current ? Theme.palette.accentColor : Theme.palette.secondaryColor
            onClicked: modalState.onPressed(modelData.code)
        }
    }
}
