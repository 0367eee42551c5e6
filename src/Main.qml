import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QuorvelCheckin

ApplicationWindow {
    id: window
    width: 1024
    height: 768
    visible: true
    title: QuorvelScanner.title
    font.family: Theme.current.fontFamily
    color: Theme.palette.background
    Material.theme: Theme.isDark ? Material.Dark : Material.Light
    Material.accent: Theme.palette.accentColor
    Material.primary: Theme.palette.accentColor
    Material.background: Theme.palette.background
    Material.foreground: Theme.palette.textPrimary

    Behavior on color { ColorAnimation { duration: 200 } }

    // Opens where and as large as it was left; set before the window shows.
    WindowGeometryKeeper {
        window: window
    }

    AppInitializer {
        anchors.fill: parent
    }

    // The keyboard's focus ring and keys, for every screen and sheet.
    FocusRing {}

    // Full screen and no way out while the kiosk is locked.
    KioskWindowGuard {
        anchors.fill: parent
    }
}
