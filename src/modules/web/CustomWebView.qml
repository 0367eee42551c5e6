import QtQuick
import QtQuick.Controls
import QuorvelCheckin

// An embedded web page with a loading indicator, an error text with a reload button and a back
// button while the page can go back. Where no web engine can start, the address goes to the
// system's browser and this view stays in its loading state.
Rectangle {
    id: root
    property string address
    // Where the web engine's view comes from; a test points it elsewhere.
    property url engineSource: "qrc:/web/GuestWebEngineView.qml"
    property alias webState: web

    color: web.frameColor

    CustomWebViewState {
        id: web
        address: root.address
    }

    // A desktop window has no insets, so the frame colour would fill everything; the page's own
    // background keeps the error text and the green reload button readable on it.
    Rectangle {
        id: safeArea
        anchors.fill: parent
        color: Theme.palette.background

        Label {
            objectName: "webLoadingText"
            textFormat: Text.PlainText
            anchors.centerIn: parent
            visible: web.status === CustomWebViewState.Loaded
            text: L10n.tr("WEB.LOADING_WEBVIEW", L10n.revision)
            color: Theme.palette.textPrimary
        }

        Loader {
            id: engine
            objectName: "webEngine"
            anchors.fill: parent
            visible: web.status !== CustomWebViewState.Failed
            active: root.address !== "" && web.status !== CustomWebViewState.Unavailable
            source: active ? root.engineSource : ""
            onStatusChanged: {
                if (status === Loader.Error)
                    web.engineFailed("the web engine could not be loaded")
            }
            onLoaded: {
                item.webState = web
                item.url = root.address
            }
        }

        Rectangle {
            objectName: "webLoading"
            anchors.fill: parent
            visible: web.status === CustomWebViewState.Loading || web.status === CustomWebViewState.Unavailable
            color: Theme.palette.background
            BusyIndicator {
                anchors.centerIn: parent
                running: parent.visible
            }
        }

        Column {
            objectName: "webError"
            anchors.centerIn: parent
            spacing: 16
            visible: web.status === CustomWebViewState.Failed
            Label {
                textFormat: Text.PlainText
                anchors.horizontalCenter: parent.horizontalCenter
                text: L10n.tr("WEB.ERROR_MESSAGE", L10n.revision)
                color: Theme.palette.textPrimary
            }
            CustomButton {
                objectName: "webReload"
                anchors.horizontalCenter: parent.horizontalCenter
                backgroundColor: Theme.palette.accentColor
                textColor: Theme.palette.background
                disableBorder: true
                label: L10n.tr("FORMS.RELOAD_BUTTON", L10n.revision)
                onClicked: web.reload()
            }
        }

        AbstractButton {
            objectName: "webBack"
            Accessible.name: L10n.tr("ICON.BACK", L10n.revision)
            anchors.left: parent.left
            anchors.top: parent.top
            width: 48
            height: 48
            visible: web.backButtonShown
            background: Rectangle { color: Theme.palette.accentColor }
            contentItem: Icon { name: "arrow_back"; size: 26; color: Theme.palette.background }
            onClicked: web.onBackButtonPressed()
        }
    }
}
