import QtQuick
import QtQuick.Controls
import QuorvelCheckin

// The server sheet's content: the base address, save and reset.
Flickable {
    id: root
    signal closing()
    property alias modalState: modal

    implicitHeight: column.implicitHeight
    contentHeight: column.implicitHeight
    clip: true

    DomainBottomFieldModalState {
        id: modal
        onClosing: root.closing()
    }

    Column {
        id: column
        width: root.width
        spacing: 12

        SexyTextField {
            objectName: "domainField"
            width: parent.width
            label: L10n.tr("DOMAIN.SERVER_URL_FIELD", L10n.revision)
            textColor: Theme.palette.accentColor
            outlineColor: Theme.palette.accentColor
            keyboardKind: Qt.ImhUrlCharactersOnly
            text: modal.text
            field.onTextEdited: modal.text = field.text
            submitAction: function() { modal.saveDomain() }
        }
        CustomButton {
            objectName: "domainSave"
            width: parent.width
            label: L10n.tr("FORMS.SAVE_BUTTON", L10n.revision)
            backgroundColor: Theme.palette.secondaryColor
            textColor: Theme.palette.background
            disableBorder: true
            onClicked: modal.saveDomain()
        }
        CustomButton {
            objectName: "domainReset"
            width: parent.width
            label: L10n.tr("FORMS.RESET_BUTTON", L10n.revision)
            backgroundColor: Theme.palette.backgroundCheckInButton
            textColor: Theme.palette.textPrimary
            disableBorder: true
            onClicked: modal.resetDomain()
        }
    }
}
