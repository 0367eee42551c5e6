import QtQuick
import QtQuick.Controls
import QuorvelCheckin

// Route "/more": the guest's check-in page of the web application inside the station.
Page {
    id: page
    // The screen's name for a screen reader (a page is read as a tab of the window).
    title: L10n.tr("SCANNER.GUEST_DETAILS_BUTTON", L10n.revision)
    objectName: "guestWebDetailsPage"
    // The visitor id the route hands over.
    property string argument
    property alias pageState: details

    background: Rectangle { color: Theme.palette.background }

    GuestWebDetailsPageState {
        id: details
        visitorId: page.argument
    }

    Label {
        objectName: "webPageLoadingText"
        textFormat: Text.PlainText
        anchors.centerIn: parent
        visible: details.address === ""
        text: L10n.tr("WEB.LOADING_PAGE", L10n.revision)
        color: Theme.palette.textPrimary
    }

    Loader {
        anchors.fill: parent
        active: details.address !== ""
        sourceComponent: CustomWebView {
            address: details.address
        }
    }
}
