import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QuorvelCheckin

// Route "/settings": check-in, escort and print modes, the silent printer, the kiosk and the
// client-card event. Every choice is stored at once; the decisions live in SettingsPageState.
Page {
    id: page
    // The screen's name for a screen reader (a page is read as a tab of the window).
    title: L10n.tr("SETTINGS.PAGE_TITLE", L10n.revision)
    objectName: "settingsPage"
    property alias settingsState: settings

    background: Rectangle { color: Theme.palette.background }

    SettingsPageState { id: settings }

    // One drop-down of a section: a check-in choice, stored at once when chosen.
    Component {
        id: choiceSelect
        CustomSelect {
            required property settingsChoiceView view
            required property string chosenValue
            objectName: view.name
            Layout.fillWidth: true
            title: view.title
            infoText: view.infoText
            breakLines: true
            items: view.items
            selectedValue: chosenValue
            onChange: function(value) { settings.choose(view.key, value) }
        }
    }

    header: ToolBar {
        implicitHeight: 56
        background: Rectangle { color: Theme.current.appBarBackground }
        Label {
            anchors.centerIn: parent
            textFormat: Text.PlainText
            text: L10n.tr("SETTINGS.PAGE_TITLE", L10n.revision)
            font: Theme.current.appBarTitle
            color: Theme.palette.textPrimary
        }
    }

    Flickable {
        id: scroller
        // Ends above the floating button, so no text ever runs under it (on a low window, such as
        // a desktop scaled to 200 %, it would cover a line).
        anchors.fill: parent
        anchors.bottomMargin: 100
        clip: true
        contentHeight: body.implicitHeight
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: body
            objectName: "settingsBody"
            visible: settings.loaded
            x: (scroller.width - width) / 2
            width: Math.min(scroller.width - 48, 640)
            spacing: 16

            Item { Layout.preferredHeight: 8 }

            SettingsHeader {
                Layout.fillWidth: true
                isFirstHeader: true
                title: L10n.tr("SETTINGS.CHECKIN_SECTION_TITLE", L10n.revision)
                subtitle: L10n.tr("SETTINGS.CHECKIN_SECTION_SUB_TITLE", L10n.revision)
            }
            Repeater {
                model: settings.checkInChoices
                delegate: choiceSelect
            }
            // The kiosk's own block: its PIN is chosen there.
            KioskSettingsButton {
                objectName: "kioskSettings"
                Layout.fillWidth: true
            }
            // This station's scanner, stored apart from the check-in settings above.
            SettingsSwitch {
                objectName: "submitWithoutEnterSwitch"
                Layout.fillWidth: true
                Layout.topMargin: 8
                title: L10n.tr("SETTINGS.SUBMIT_WITHOUT_ENTER_TITLE", L10n.revision)
                subtitle: L10n.tr("SETTINGS.SUBMIT_WITHOUT_ENTER_SUB_TITLE", L10n.revision)
                checked: settings.submitWithoutEnter
                onToggled: function(on) { settings.onSubmitWithoutEnterChanged(on) }
            }

            SettingsHeader {
                Layout.fillWidth: true
                Layout.topMargin: 16
                title: "Drucken"
                subtitle: "Einstellungen für den Druck von Namenschildern und Tickets"
            }
            Repeater {
                model: settings.printChoices
                delegate: choiceSelect
            }
            SettingsInfoHeader {
                objectName: "silentPrinterHeader"
                visible: settings.silentPrinterShown
                Layout.fillWidth: true
                text: L10n.tr("SETTINGS.SILENT_PRINT_HEADER", L10n.revision)
            }
            SilentPrinterSelectorButton {
                objectName: "silentPrinterButton"
                visible: settings.silentPrinterShown
                Layout.fillWidth: true
                onTapped: settings.openSilentPrintSettings()
            }
            // The network label printer; once one is set up, the print modes offer it.
            SettingsInfoHeader {
                objectName: "labelPrinterHeader"
                Layout.fillWidth: true
                text: L10n.tr("LABEL_PRINTER.HEADER", L10n.revision)
            }
            SelectorButton {
                objectName: "labelPrinterButton"
                Layout.fillWidth: true
                label: settings.labelPrinterLabel
                helpText: L10n.tr("LABEL_PRINTER.SETTINGS_INFO", L10n.revision)
                onTapped: settings.openLabelPrinterSettings()
            }

            SettingsHeader {
                Layout.fillWidth: true
                Layout.topMargin: 16
                title: L10n.tr("SETTINGS.CLIENT_CARD_SECTION_TITLE", L10n.revision)
                subtitle: L10n.tr("SETTINGS.CLIENT_CARD_SECTION_SUB_TITLE", L10n.revision)
            }
            SettingsInfoHeader {
                Layout.fillWidth: true
                text: L10n.tr("SETTINGS.SELECT_EVENT_HEADER", L10n.revision)
            }
            SelectorButton {
                objectName: "settingsEventSelectorButton"
                Layout.fillWidth: true
                label: settings.eventButtonLabel
                helpText: L10n.tr("SETTINGS.SELECT_EVENT_INFO", L10n.revision)
                onTapped: settings.openEventSelector()
            }

            // Room for the floating button.
            Item { Layout.preferredHeight: 120 }
        }
    }

    RoundButton {
        objectName: "closeButton"
        Accessible.name: L10n.tr("ICON.BACK", L10n.revision)
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 24
        implicitWidth: 64
        implicitHeight: 64
        background: Rectangle { radius: width / 2; color: Theme.palette.accentColor }
        contentItem: Item {
            Icon { anchors.centerIn: parent; name: "close"; size: 30; color: Theme.palette.background }
        }
        onClicked: settings.onPressBackButton()
    }
}
