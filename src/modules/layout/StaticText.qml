import QtQuick

// A text on screen, exposed to screen readers as static text named by what it shows (the whole
// text, also where the screen elides it). Plain Text items stay invisible to assistive
// technology, so every text the user is meant to read is one of these.
Text {
    textFormat: Text.PlainText
    Accessible.role: Accessible.StaticText
    Accessible.name: text
}
