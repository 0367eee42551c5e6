import QtQuick
import QuorvelCheckin

// The localisation root: holds the current locale and switches tables; inside it the theme
// observer and the application.
Item {
    id: root

    CustomLocalisationState {
        id: localisation
    }

    ThemeObserver {
        anchors.fill: parent
    }
}
