import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QuorvelCheckin

// The login screen: header photo with the logo, and a card with the form. The page scrolls and
// does not shrink for an on-screen keyboard.
Page {
    id: page
    // The screen's name for a screen reader (a page is read as a tab of the window).
    title: L10n.tr("LOGIN.LOGIN_BUTTON", L10n.revision)
    objectName: "loginPage"
    property alias loginState: login

    background: Rectangle { color: Theme.palette.background }

    LoginPageState {
        id: login
        onDomainSheetRequested: domainSheet.open()
        onLanguageSheetRequested: function(codes) {
            languageSheet.languageCodes = codes
            languageSheet.open()
        }
    }

    Flickable {
        anchors.fill: parent
        contentHeight: header.height - 72 + card.implicitHeight
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        Item {
            id: header
            width: parent.width
            height: 300
            clip: true

            Image {
                anchors.fill: parent
                source: "qrc:/assets/images/login-background.png"
                fillMode: Image.PreserveAspectCrop
            }
            Rectangle {
                anchors.fill: parent
                color: Theme.palette.accentColor
                opacity: 0.83
            }
            Image {
                anchors.centerIn: parent
                anchors.verticalCenterOffset: -16
                width: Math.min(parent.width * 0.5, 280)
                fillMode: Image.PreserveAspectFit
                source: "qrc:/assets/images/quorvel-default-rebrush-inverted.png"
            }
        }

        Rectangle {
            id: card
            y: header.height - 72
            width: parent.width
            implicitHeight: form.implicitHeight + 56
            height: Math.max(implicitHeight, page.height - y)
            radius: 24
            color: Theme.palette.background

            // The card's group of fields is what a platform autofill would fill together.
            ColumnLayout {
                id: form
                objectName: "autofillGroup"
                anchors.top: parent.top
                anchors.topMargin: 32
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(parent.width - 48, 440)
                spacing: 14

                SexyTextField {
                    id: emailField
                    objectName: "emailField"
                    Layout.fillWidth: true
                    visible: login.step === LoginPageState.Credentials
                    label: L10n.tr("LOGIN.EMAIL_FIELD", L10n.revision)
                    textColor: Theme.palette.accentColor
                    outlineColor: Theme.palette.accentColor
                    keyboardKind: Qt.ImhEmailCharactersOnly
                    autofillHints: ["email"]
                    text: login.email
                    field.onTextEdited: login.email = field.text
                    autofocus: true
                }
                SexyTextField {
                    id: passwordField
                    objectName: "passwordField"
                    Layout.fillWidth: true
                    visible: login.step === LoginPageState.Credentials
                    label: L10n.tr("LOGIN.PASSWORD_FIELD", L10n.revision)
                    passwordMode: true
                    textColor: Theme.palette.accentColor
                    outlineColor: Theme.palette.accentColor
                    text: login.password
                    field.onTextEdited: login.password = field.text
                    submitAction: function() { login.submit() }
                }
                SexyOTPTextField {
                    id: tfaField
                    objectName: "tfaField"
                    Layout.fillWidth: true
                    visible: login.step === LoginPageState.Code
                    label: L10n.tr("LOGIN.TFA_FIELD", L10n.revision)
                    text: login.tfaCode
                    field.onTextEdited: login.tfaCode = field.text
                    onVisibleChanged: if (visible) field.forceActiveFocus()
                }
                SexyTextField {
                    id: serverField
                    objectName: "serverField"
                    Layout.fillWidth: true
                    visible: login.step === LoginPageState.Credentials
                    label: L10n.tr("LOGIN.SERVER_FIELD", L10n.revision)
                    readOnly: true
                    textColor: Theme.palette.accentColor
                    outlineColor: Theme.palette.accentColor
                    text: login.server
                    rightPadding: 48

                    ToolButton {
                        objectName: "serverButton"
                        Accessible.name: L10n.tr("ICON.SERVER", L10n.revision)
                        anchors.right: parent.right
                        anchors.bottom: parent.bottom
                        anchors.bottomMargin: 2
                        contentItem: Icon { name: "dns"; size: 22; color: Theme.palette.accentColor }
                        onClicked: login.showDomainSelectModal()
                    }
                }
                CustomButton {
                    objectName: "loginButton"
                    Layout.fillWidth: true
                    Layout.topMargin: 6
                    backgroundColor: Theme.palette.accentColor
                    textColor: Theme.palette.background
                    disableBorder: true
                    label: L10n.tr(login.buttonLabelKey, L10n.revision)
                    onClicked: login.submit()
                }
                CustomButton {
                    objectName: "backButton"
                    Layout.fillWidth: true
                    visible: login.step === LoginPageState.Code
                    backgroundColor: Theme.palette.secondaryColor
                    textColor: Theme.palette.background
                    disableBorder: true
                    label: L10n.tr("LOGIN.BACK_BUTTON", L10n.revision)
                    onClicked: login.resetLoginForm()
                }
                Button {
                    objectName: "passwordForgotten"
                    Layout.alignment: Qt.AlignHCenter
                    flat: true
                    text: L10n.tr("LOGIN.PASSWORD_FORGOTTEN_BUTTON", L10n.revision)
                    palette.buttonText: Theme.palette.secondaryColor
                    onClicked: login.onPwForgottenPressed()
                }
                Row {
                    Layout.alignment: Qt.AlignHCenter
                    spacing: 24
                    ToolButton {
                        objectName: "infoButton"
                        Accessible.name: L10n.tr("ICON.INFO", L10n.revision)
                        contentItem: Icon { name: "info_outline"; size: 26; color: Theme.palette.secondaryColor }
                        onClicked: login.onInfoButtonPressed()
                    }
                    ToolButton {
                        objectName: "languageButton"
                        Accessible.name: L10n.tr("ICON.LANGUAGE", L10n.revision)
                        contentItem: Icon { name: "language"; size: 26; color: Theme.palette.secondaryColor }
                        onClicked: login.openLanguages()
                    }
                }
            }
        }
    }

    BottomSheet {
        id: domainSheet
        objectName: "domainSheet"
        // Built on each opening, so the field shows the address stored at that moment.
        Loader {
            width: parent.width
            active: domainSheet.visible
            sourceComponent: DomainBottomFieldModal {
                onClosing: login.reloadDomain()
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
