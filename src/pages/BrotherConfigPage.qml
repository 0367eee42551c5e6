import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import QuorvelCheckin

// Route "/brother-config": the label printer on the network. Every valid change is stored at
// once; the decisions live in BrotherConfigPageState.
Page {
    id: page
    // The screen's name for a screen reader (a page is read as a tab of the window).
    title: L10n.tr("LABEL_PRINTER.TITLE", L10n.revision)
    objectName: "brotherConfigPage"
    property alias configState: config

    background: Rectangle { color: Theme.palette.background }

    BrotherConfigPageState {
        id: config
        // The field follows the stored address (loaded, or picked from the list), but keeps a
        // mistyped one on view beside its error.
        onSettingsChanged: if (!addressInvalid && !addressField.field.activeFocus) addressField.text = address
    }

    header: ToolBar {
        implicitHeight: 56
        background: Rectangle { color: Theme.current.appBarBackground }
        ToolButton {
            objectName: "backButton"
            Accessible.name: L10n.tr("ICON.BACK", L10n.revision)
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            contentItem: Icon { name: "arrow_back"; size: 26; color: Theme.palette.textPrimary }
            onClicked: config.goBack()
        }
        Label {
            textFormat: Text.PlainText
            anchors.centerIn: parent
            text: L10n.tr("LABEL_PRINTER.TITLE", L10n.revision)
            font: Theme.current.appBarTitle
            color: Theme.palette.textPrimary
        }
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        contentHeight: body.implicitHeight
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: body
            objectName: "brotherConfigBody"
            visible: config.mode !== BrotherConfigPageState.Loading
            x: (scroller.width - width) / 2
            width: Math.min(scroller.width - 48, 640)
            spacing: 16

            Item { Layout.preferredHeight: 8 }

            StaticText {
                Layout.fillWidth: true
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                text: L10n.tr("LABEL_PRINTER.INTRO", L10n.revision)
                color: Theme.palette.secondaryColor
                font: Theme.current.bodyMedium
            }

            SettingsInfoHeader {
                Layout.fillWidth: true
                text: L10n.tr("LABEL_PRINTER.ADDRESS", L10n.revision)
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 12
                SexyTextField {
                    id: addressField
                    objectName: "addressField"
                    Layout.fillWidth: true
                    label: L10n.tr("LABEL_PRINTER.ADDRESS_HINT", L10n.revision)
                    keyboardKind: Qt.ImhUrlCharactersOnly
                    maximumLength: 253
                    outlineColor: config.addressInvalid ? Theme.palette.errorColor : Theme.palette.accentColor
                    submitAction: function(text) { config.setAddress(text) }
                    Connections {
                        target: addressField.field
                        function onEditingFinished() { config.setAddress(addressField.text) }
                    }
                }
                CustomButton {
                    objectName: "searchButton"
                    Layout.preferredWidth: 150
                    Layout.preferredHeight: 52
                    Layout.alignment: Qt.AlignBottom
                    label: config.mode === BrotherConfigPageState.Searching
                           ? L10n.tr("LABEL_PRINTER.SEARCHING", L10n.revision)
                           : L10n.tr("LABEL_PRINTER.SEARCH", L10n.revision)
                    enabled: config.mode === BrotherConfigPageState.Ready
                    tapAction: function() { config.search() }
                }
            }
            StaticText {
                objectName: "addressError"
                visible: config.addressInvalid
                Layout.fillWidth: true
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                text: L10n.tr("LABEL_PRINTER.ADDRESS_INVALID", L10n.revision)
                color: Theme.palette.errorColor
                font: Theme.current.labelMedium
            }

            // What the last search found: a tap takes the printer's address and model.
            Repeater {
                model: config.foundPrinters
                delegate: ItemDelegate {
                    required property foundLabelPrinter modelData
                    required property int index
                    objectName: "foundPrinter" + index
                    Accessible.name: modelData.title
                    Accessible.description: modelData.subtitle
                    focusPolicy: Qt.TabFocus
                    Layout.fillWidth: true
                    contentItem: ColumnLayout {
                        spacing: 2
                        Text {
                            textFormat: Text.PlainText
                            text: modelData.title
                            color: Theme.palette.accentColor
                            font: Theme.current.titleMedium
                        }
                        Text {
                            textFormat: Text.PlainText
                            text: modelData.subtitle
                            color: Theme.palette.secondaryColor
                            font: Theme.current.labelMedium
                        }
                    }
                    background: Rectangle {
                        color: Theme.palette.backgroundListItem
                        radius: 6
                    }
                    onClicked: config.pickFoundPrinter(index)
                }
            }
            StaticText {
                objectName: "searchMessage"
                visible: text.length > 0
                Layout.fillWidth: true
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                text: config.searchMessage
                color: Theme.palette.secondaryColor
                font: Theme.current.labelMedium
            }

            CustomSelect {
                objectName: "modelSelect"
                Layout.fillWidth: true
                title: L10n.tr("LABEL_PRINTER.MODEL", L10n.revision)
                infoText: L10n.tr("LABEL_PRINTER.MODEL_INFO", L10n.revision)
                breakLines: true
                items: config.modelItems
                selectedValue: config.modelValue
                onChange: function(value) { config.chooseModel(value) }
            }
            CustomSelect {
                objectName: "labelSelect"
                Layout.fillWidth: true
                title: L10n.tr("LABEL_PRINTER.LABEL", L10n.revision)
                infoText: L10n.tr("LABEL_PRINTER.LABEL_INFO", L10n.revision)
                breakLines: true
                items: config.labelItems
                selectedValue: config.labelValue
                onChange: function(value) { config.chooseLabel(value) }
            }

            RowLayout {
                Layout.fillWidth: true
                SettingsInfoHeader {
                    Layout.fillWidth: true
                    text: L10n.tr("LABEL_PRINTER.AUTO_CUT", L10n.revision)
                }
                Switch {
                    objectName: "autoCutSwitch"
                    Accessible.name: L10n.tr("LABEL_PRINTER.AUTO_CUT", L10n.revision)
                    Material.accent: Theme.palette.accentColor
                    checked: config.autoCut
                    onToggled: config.setAutoCut(checked)
                }
            }
            RowLayout {
                Layout.fillWidth: true
                SettingsInfoHeader {
                    Layout.fillWidth: true
                    text: L10n.tr("LABEL_PRINTER.LANDSCAPE", L10n.revision)
                }
                Switch {
                    objectName: "landscapeSwitch"
                    Accessible.name: L10n.tr("LABEL_PRINTER.LANDSCAPE", L10n.revision)
                    Material.accent: Theme.palette.accentColor
                    checked: config.landscape
                    onToggled: config.setLandscape(checked)
                }
            }

            CustomButton {
                objectName: "testPrintButton"
                Layout.fillWidth: true
                Layout.preferredHeight: 52
                Layout.topMargin: 8
                backgroundColor: config.canTestPrint ? Theme.palette.accentColor : Theme.palette.textLight
                textColor: Theme.palette.background
                disableBorder: true
                enabled: config.canTestPrint
                label: config.mode === BrotherConfigPageState.Printing
                       ? L10n.tr("LABEL_PRINTER.PRINTING", L10n.revision)
                       : L10n.tr("LABEL_PRINTER.TEST_PRINT", L10n.revision)
                tapAction: function() { config.print() }
            }

            Item { Layout.preferredHeight: 24 }
        }
    }
}
