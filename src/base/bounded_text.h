#pragma once

#include <QString>
#include <QStringView>

// Texts from outside (names, notes, error texts) can be megabytes long. What the station logs and
// shows of them is cut; what it keeps and sends back to the server is not.

// The length of the longest start of `text` with at most maxUnits UTF-16 units that keeps a
// surrogate pair whole.
qsizetype wholeCharactersIn(QStringView text, qsizetype maxUnits);

// A text from outside as a screen shows it: whole up to maxShownChars characters and
// maxShownLines lines, else its start and "…". More than any line or message on a screen has
// room for; laying out a longer text stalls the interface, and all but its start would be
// elided or pushed off the panel anyway.
inline constexpr qsizetype maxShownChars = 300;
inline constexpr qsizetype maxShownLines = 4;
QString screenText(const QString &text, qsizetype maxChars = maxShownChars);
// The same for a one-line place (a name, a note's line, a seat): line breaks and other control
// characters become blanks, so the line shows the text's start, not just its first line.
QString screenLine(const QString &text, qsizetype maxChars = maxShownChars);
