import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QuorvelCheckin

// Route "/silent-print-settings": the printer for printing without a dialogue and its orientation.
Page {
    id: page
    objectName: "silentPrintSettingsPage"

    PrintingColors { id: pagePalette }
    SilentPrintSettingsPageState { id: state }

    background: Rectangle { color: pagePalette.background }

    header: ToolBar {
        implicitHeight: 56
        background: Rectangle { color: pagePalette.background }
        ToolButton {
            objectName: "backButton"
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            contentItem: Icon { name: "arrow_back"; size: 26; color: pagePalette.textPrimary }
            onClicked: state.goBack()
        }
        Label {
            textFormat: Text.PlainText
            anchors.centerIn: parent
            text: state.title
            font.pixelSize: 20
            font.bold: true
            color: pagePalette.textPrimary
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
                color: pagePalette.textPrimary
            }

            SilentPrinterSelectorButton {
                objectName: "printerSelector"
                Layout.fillWidth: true
                Layout.leftMargin: 24
                Layout.rightMargin: 24
                colors: pagePalette
                onTapped: state.pickPrinter()
            }

            ColumnLayout {
                Layout.fillWidth: true
                Layout.leftMargin: 24
                Layout.rightMargin: 24
                spacing: 6

                Label {
                    textFormat: Text.PlainText
                    text: "Druck Orientierung"
                    font.bold: true
                    font.pixelSize: 16
                    color: pagePalette.textPrimary
                }
                Label {
                    textFormat: Text.PlainText
                    Layout.fillWidth: true
                    text: "Hier wählst du die Orientierung in der dein Dokument gedruckt werden soll. Hochformat ist die normale Orientierung bei einem gewöhnlichen a4 Drucker. Bei Labeldruckern kann Querformat besser zum Drucken von Namensschildern geeinget sein."
                    wrapMode: Text.WordWrap
                    color: pagePalette.textSecondary
                }
                ComboBox {
                    objectName: "orientationSelect"
                    Layout.fillWidth: true
                    model: state.orientationLabels
                    currentIndex: state.orientationIndex
                    onActivated: index => state.onCheckinPrintSelectChanged(state.orientationValues[index])
                }
            }
        }
    }
}
