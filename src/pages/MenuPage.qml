import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QuorvelCheckin

// Route "/menu": settings, the web pages, notifications, appearance, account, language and
// signing out. The decisions live in MenuPageState.
Page {
    id: page
    // The screen's name for a screen reader (a page is read as a tab of the window).
    title: L10n.tr("MENU.PAGE_TITLE", L10n.revision)
    objectName: "menuPage"
    property alias menuState: menu

    background: Rectangle { color: Theme.palette.background }

    MenuPageState {
        id: menu
        onLanguageSheetRequested: function(codes) {
            languageSheet.languageCodes = codes
            languageSheet.open()
        }
    }

    header: ToolBar {
        implicitHeight: 56
        background: Rectangle { color: Theme.current.appBarBackground }
        Label {
            anchors.centerIn: parent
            textFormat: Text.PlainText
            text: L10n.tr("MENU.PAGE_TITLE", L10n.revision)
            font: Theme.current.appBarTitle
            color: Theme.palette.textPrimary
        }
        ToolButton {
            objectName: "languageButton"
            Accessible.name: L10n.tr("ICON.LANGUAGE", L10n.revision)
            anchors.right: parent.right
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            contentItem: Icon { name: "language"; size: 26; color: Theme.palette.secondaryColor }
            onClicked: menu.openLanguages()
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
            x: (scroller.width - width) / 2
            width: Math.min(scroller.width, 720)
            spacing: 0

            MenuListItem {
                objectName: "settingsRow"
                Layout.fillWidth: true
                title: L10n.tr("MENU.CHECK_IN_SETTINGS_TITLE", L10n.revision)
                subtitle: L10n.tr("MENU.CHECK_IN_SETTINGS_SUBTITLE", L10n.revision)
                iconName: "settings"
                emphasised: true
                onClicked: menu.onSettingsPressed()
            }
            MenuListItem {
                objectName: "webAppRow"
                Layout.fillWidth: true
                title: L10n.tr("MENU.EVENT_SETTINGS_TITLE", L10n.revision)
                subtitle: L10n.tr("MENU.EVENT_SETTINGS_SUBTITLE", L10n.revision)
                iconName: "event"
                emphasised: true
                onClicked: menu.onQuorvelLogin()
            }
            MenuListItem {
                objectName: "nfcWriterRow"
                Layout.fillWidth: true
                visible: menu.nfcAvailable
                title: L10n.tr("NFC.TITLE", L10n.revision)
                subtitle: L10n.tr("NFC.SUBTITLE", L10n.revision)
                iconName: "nfc"
                emphasised: true
                onClicked: menu.onNfcWriterPressed()
            }
            MenuListItem {
                objectName: "aboutRow"
                Layout.fillWidth: true
                title: L10n.tr("MENU.ABOUT_TITLE", L10n.revision)
                subtitle: L10n.tr("MENU.ABOUT_SUBTITLE", L10n.revision)
                iconName: "link"
                onClicked: menu.onQuorvelPressed()
            }
            MenuListItem {
                objectName: "imprintRow"
                Layout.fillWidth: true
                title: L10n.tr("MENU.IMPRESSUM_TITLE", L10n.revision)
                subtitle: L10n.tr("MENU.IMPRESSUM_SUBTITLE", L10n.revision)
                iconName: "link"
                onClicked: menu.onImprintPressed()
            }
            MenuListItem {
                objectName: "privacyRow"
                Layout.fillWidth: true
                title: L10n.tr("MENU.DSGVO_TITLE", L10n.revision)
                subtitle: L10n.tr("MENU.DSGVO_SUBTITLE", L10n.revision)
                iconName: "link"
                onClicked: menu.onPrivacyPressed()
            }

            ColumnLayout {
                Layout.fillWidth: true
                Layout.margins: 24
                spacing: 20

                CustomSelect {
                    objectName: "notificationSelect"
                    visible: menu.notificationLoaded
                    Layout.fillWidth: true
                    title: L10n.tr("SETTINGS.NOTIFICATION_MODE_HEADER", L10n.revision)
                    infoText: L10n.tr("SETTINGS.NOTIFICATION_MODE_INFO", L10n.revision)
                    items: menu.notificationItems
                    selectedValue: menu.notificationMode
                    onChange: function(value) { menu.onNotificationSelectChanged(value) }
                }
                ThemeSelectorButton {
                    Layout.fillWidth: true
                }
                AccountSelectorButton {
                    Layout.fillWidth: true
                }
                CustomButton {
                    objectName: "logoutButton"
                    Layout.fillWidth: true
                    Layout.topMargin: 8
                    backgroundColor: Theme.palette.secondaryColor
                    textColor: Theme.palette.background
                    disableBorder: true
                    label: L10n.tr("LOGIN.LOGOUT_BUTTON", L10n.revision)
                    onClicked: menu.onLogoutPressed()
                }
                Item { Layout.preferredHeight: 32 }
            }
        }
    }

    BottomSheet {
        id: languageSheet
        objectName: "languageSheet"
        property alias languageCodes: languageModal.languageCodes
        LanguageModal {
            id: languageModal
            width: parent.width
        }
    }
}
