import QtQuick
import QtWebEngine

// The web engine itself, kept out of the QML module: it is loaded by address only when a web
// page opens, so the station starts without the engine and works where it is not installed.
WebEngineView {
    id: view
    // Both handed in by CustomWebView.
    property QtObject webState

    onLoadingChanged: function(request) {
        if (request.status === WebEngineView.LoadSucceededStatus)
            webState.loadFinished(true, "")
        else if (request.status === WebEngineView.LoadFailedStatus)
            webState.loadFinished(false, request.errorString)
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
