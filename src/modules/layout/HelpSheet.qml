import QtQuick
import QuorvelCheckin

// A help sheet: a SettingsInfoModal in the standard bottom sheet.
BottomSheet {
    id: sheet
    property string markdown
    property bool breakLines: false

    SettingsInfoModal {
        width: parent.width
        markdown: sheet.markdown
        breakLines: sheet.breakLines
    }
}
