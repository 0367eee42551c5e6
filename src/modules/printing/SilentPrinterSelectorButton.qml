import QtQuick
import QuorvelCheckin

// The chosen silent printer as a selector button, with the help sheet about silent printing.
SelectorButton {
    id: root

    SilentPrinterSelectorState { id: selector }

    label: selector.label
    helpText: selector.helpText
}
