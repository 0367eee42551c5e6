import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QuorvelCheckin

// The router's view: a green spinner while the sign-in state is not known, else the navigator
// with its notice bar and the confirmation dialogue.
Item {
    id: root

    CustomAuthRouterState {
        id: router
        depth: navigatorLoader.item ? navigatorLoader.item.depth : 0
    }

    BusyIndicator {
        anchors.centerIn: parent
        running: visible
        visible: router.status === CustomAuthRouterState.Unknown
        Material.accent: Theme.palette.accentColor
    }

    Loader {
        id: navigatorLoader
        anchors.fill: parent
        active: router.status !== CustomAuthRouterState.Unknown
        focus: true
        sourceComponent: navigatorComponent
    }

    Component {
        id: navigatorComponent

        FocusScope {
            id: navigator
            property alias depth: stack.depth
            focus: true

            StackView {
                id: stack
                objectName: "navigator"
                anchors.fill: parent
                focus: true
                property int nextTransition: CustomAuthRouterState.Fade

                pushEnter: nextTransition === CustomAuthRouterState.SlideUp ? slideUp : fade
                replaceEnter: nextTransition === CustomAuthRouterState.SlideUp ? slideUp : fade
                pushExit: Transition {}
                replaceExit: Transition {}
                popEnter: Transition {}
                popExit: Transition {}

                FadeRoute { id: fade }
                SlideUpRoute { id: slideUp; distance: stack.height }

                function show(decision: routeDecision, replaceAll: bool) {
                    nextTransition = decision.transition
                    let page = decision.page
                    let properties = decision.properties
                    if (decision.navbar) {
                        properties = { pageUrl: decision.page, pageProperties: decision.properties }
                        page = Qt.resolvedUrl("CustomNavbar.qml")
                    }
                    if (replaceAll)
                        stack.replace(null, page, properties)
                    else
                        stack.push(page, properties)
                }
            }

            // The desktop's ways back, from every screen on top (the selectors have no back
            // button of their own). A modal sheet takes Escape first and closes itself.
            Shortcut {
                objectName: "backShortcut"
                sequences: [StandardKey.Back, "Esc", "Back"]
                onActivated: router.desktopBack()
            }
            MouseArea {
                anchors.fill: parent
                acceptedButtons: Qt.BackButton
                onClicked: router.desktopBack()
            }

            NoticeBar {
                anchors.top: parent.top
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(parent.width - 32, 560)
            }

            Dialog {
                id: confirmDialogue
                objectName: "confirmDialogue"
                anchors.centerIn: parent
                modal: true
                width: Math.min(parent.width - 48, 420)
                title: L10n.tr("DETAILS.NO_ACTION_TITLE", L10n.revision)
                background: Rectangle { color: Theme.palette.backgroundModal; radius: 12 }
                closePolicy: Popup.CloseOnEscape
                // The style's own title label would take markup in a translation as rich text.
                header: Label {
                    text: confirmDialogue.title
                    textFormat: Text.PlainText
                    padding: 24
                    bottomPadding: 0
                    font.pixelSize: 20
                    font.weight: Font.Medium
                    elide: Label.ElideRight
                    color: Theme.palette.textPrimary
                }

                contentItem: Label {
                    textFormat: Text.PlainText
                    text: L10n.tr("DETAILS.NO_ACTION_INFO", L10n.revision)
                    wrapMode: Text.Wrap
                    color: Theme.palette.textPrimary
                }
                footer: Item {
                    implicitHeight: 64
                    CustomButton {
                        objectName: "confirmYes"
                        anchors.left: parent.left
                        anchors.leftMargin: 16
                        anchors.verticalCenter: parent.verticalCenter
                        width: 120
                        backgroundColor: Theme.palette.accentColor
                        textColor: Theme.palette.background
                        disableBorder: true
                        label: L10n.tr("DIALOG.YES", L10n.revision)
                        onClicked: {
                            confirmDialogue.close()
                            router.confirmDialogueAnswered(true)
                        }
                    }
                    CustomButton {
                        objectName: "confirmNo"
                        anchors.right: parent.right
                        anchors.rightMargin: 16
                        anchors.verticalCenter: parent.verticalCenter
                        width: 120
                        backgroundColor: Theme.palette.secondaryColor
                        textColor: Theme.palette.background
                        disableBorder: true
                        label: L10n.tr("DIALOG.NO", L10n.revision)
                        onClicked: {
                            confirmDialogue.close()
                            router.confirmDialogueAnswered(false)
                        }
                    }
                }
            }

            Connections {
                target: router
                function onPush(decision) { stack.show(decision, false) }
                function onReplaceAll(decision) { stack.show(decision, true) }
                function onPop() { stack.pop() }
                function onConfirmDialogueRequested() { confirmDialogue.open() }
            }

            Component.onCompleted: router.navigatorReady()
        }
    }
}
