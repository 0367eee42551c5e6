import QtQuick
import QtWebEngine

// The web engine itself, kept out of the QML module: it is loaded by address only when a web
// page opens, so the station starts without the engine and works where it is not installed.
WebEngineView {
    id: view
    // Both handed in by CustomWebView.
    property QtObject webState

    // Nothing of one guest's session reaches the next: no cookies, cache or storage on disk. No
    // downloads either.
    profile: WebEngineProfile {
        offTheRecord: true
        onDownloadRequested: function(download) { download.cancel() }
    }

    onLoadingChanged: function(request) {
        if (request.status === WebEngineView.LoadSucceededStatus)
            webState.loadFinished(true, "")
        else if (request.status === WebEngineView.LoadFailedStatus)
            webState.loadFinished(false, request.errorString)
        else if (request.status === WebEngineView.LoadStoppedStatus)
            webState.loadStopped()
    }
    // The page stays on its server; the state decides and sends other links to the browser.
    onNavigationRequested: function(request) {
        if (webState.acceptNavigation(request.url, request.isMainFrame))
            request.accept()
        else
            request.reject()
    }
    // No new windows: a page of the same server opens here, anything else as a link would.
    onNewWindowRequested: function(request) {
        if (webState.acceptNavigation(request.requestedUrl, true))
            view.url = request.requestedUrl
    }
    // No file dialogues (they would let a guest browse the disk) and no permissions.
    onFileDialogRequested: function(request) {
        request.accepted = true
        request.dialogReject()
    }
    onFeaturePermissionRequested: function(securityOrigin, feature) {
        view.grantFeaturePermission(securityOrigin, feature, false)
    }
    // The engine trusts its own store, not the station's. A server the station's own CA vouches
    // for (--extra-ca) is accepted here; nothing else is.
    onCertificateError: function(error) {
        if (webState.acceptCertificate(error))
            error.acceptCertificate()
        else
            error.rejectCertificate()
    }
    onCanGoBackChanged: webState.setCanGoBack(canGoBack)
    onRenderProcessTerminated: function(status, exitCode) {
        // The page's process ended before it could show anything: as if there were no engine.
        if (status !== WebEngineView.NormalTerminationStatus)
            webState.engineFailed("the web engine's process ended (" + exitCode + ")")
    }

    Connections {
        target: view.webState
        function onReloadRequested() { view.reload() }
    }
}
