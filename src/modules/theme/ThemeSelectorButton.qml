import QtQuick
import QuorvelCheckin

// The menu's appearance switch: system, light or dark. A choice builds the application afresh.
CustomSelect {
    id: root
    objectName: "themeSelect"

    ThemeSelectorButtonState {
        id: selector
        onRebuildRequested: QuorvelScanner.renewGlobalKey()
    }

    title: L10n.tr("SETTINGS.BRIGHTNESS.HEADER", L10n.revision)
    infoText: L10n.tr("SETTINGS.BRIGHTNESS.INFO", L10n.revision)
    items: selector.items
    selectedValue: selector.themeMode
    onChange: function(value) { selector.onThemeModeSelectChanged(value) }
}
