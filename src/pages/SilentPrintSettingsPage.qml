import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QuorvelCheckin

// Route "/silent-print-settings": the printer for printing without a dialogue and its orientation.
Page {
    id: page
    // The screen's name for a screen reader (a page is read as a tab of the window).
    title: L10n.tr("SILENT_PRINT.PAGE_TITLE", L10n.revision)
    objectName: "silentPrintSettingsPage"

    SilentPrintSettingsPageState { id: state }

    background: Rectangle { color: Theme.palette.background }

    header: ToolBar {
        implicitHeight: 56
        background: Rectangle { color: Theme.current.appBarBackground }
        ToolButton {
            objectName: "backButton"
            Accessible.name: L10n.tr("ICON.BACK", L10n.revision)
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            contentItem: Icon { name: "arrow_back"; size: 26; color: Theme.palette.textPrimary }
            onClicked: state.goBack()
        }
        Label {
            textFormat: Text.PlainText
            anchors.centerIn: parent
            text: state.title
            font: Theme.current.appBarTitle
            color: Theme.palette.textPrimary
        }
    }

    ScrollView {
        anchors.fill: parent
        contentWidth: availableWidth

        ColumnLayout {
            width: parent.width
            spacing: 16

            Item { Layout.preferredHeight: 8 }

            Label {
                textFormat: Text.PlainText
                Layout.leftMargin: 24
                text: "Drucker wählen"
                font.bold: true
                font.pixelSize: 18
                color: Theme.palette.textPrimary
            }

            SilentPrinterSelectorButton {
                objectName: "printerSelector"
                Layout.fillWidth: true
                Layout.leftMargin: 24
                Layout.rightMargin: 24
                onTapped: state.pickPrinter()
            }

            CustomSelect {
                objectName: "orientationSelect"
                Layout.fillWidth: true
                Layout.leftMargin: 24
                Layout.rightMargin: 24
                title: "Druck Orientierung"
                infoText: "Hier wählst du die Orientierung in der dein Dokument gedruckt werden soll. Hochformat ist die normale Orientierung bei einem gewöhnlichen a4 Drucker. Bei Labeldruckern kann Querformat besser zum Drucken von Namensschildern geeinget sein."
                items: state.orientationItems
                selectedValue: state.orientationValue
                onChange: function(value) { state.onCheckinPrintSelectChanged(value) }
            }
        }
    }
}
