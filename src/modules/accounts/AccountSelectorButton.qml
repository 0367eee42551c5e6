import QtQuick
import QtQuick.Layouts
import QuorvelCheckin

// The account the station works for, with the way to the account selector and a help sheet.
ColumnLayout {
    id: root
    spacing: 6

    AccountSelectorButtonState { id: button }

    SettingsInfoHeader {
        Layout.fillWidth: true
        text: L10n.tr("SETTINGS.SELECT_ACCOUNT_HEADER", L10n.revision)
    }
    SelectorButton {
        objectName: "accountSelectorButton"
        Layout.fillWidth: true
        label: button.label
        helpText: L10n.tr("SETTINGS.AGENCY_INFO", L10n.revision)
        onTapped: button.onPressed()
    }
}
