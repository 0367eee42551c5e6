import QtQuick
import QtQuick.Layouts
import QuorvelCheckin

// One centred line of a result panel, cut with an ellipsis and left out when empty (unless
// `keep` is set). Server texts are data: always plain text.
StaticText {
    property bool quiet: false
    property bool keep: false

    Layout.fillWidth: true
    visible: keep || text.length > 0
    textFormat: Text.PlainText
    color: Theme.palette.textScanner
    opacity: quiet ? ScannerOverlayStyle.noteOpacity : 1
    font: Theme.current.bodyMedium
    horizontalAlignment: Text.AlignHCenter
    maximumLineCount: 1
    elide: Text.ElideRight
}
