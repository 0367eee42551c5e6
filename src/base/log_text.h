#pragma once

#include <QByteArray>
#include <QString>

// What may go into a log line. The log file is sent along with problem reports, so it must not
// hold what works as a key.

// Masks every public label address: "proxy/api/public/labels/<key>" prints a guest's name tag
// without sign-in, so the key becomes "***". Also finds the form with escaped slashes that JSON
// answers may use. Every log line passes through this, whoever wrote it.
QString cleanAddress(const QString &text);

// A value from outside (a code, a name, a note, an error text, an address, an answer) as it goes
// into a log line. Every such value passes through here: at most maxChars characters of it are
// written, a cut says how many characters were left out, and control characters are written as
// escapes ("\n", "\u001b"), so a value can neither start a log line of its own nor grow the day's
// log by megabytes. Surrogate pairs stay whole.
inline constexpr qsizetype maxLoggedValueChars = 80;
QString logValue(QStringView value, qsizetype maxChars = maxLoggedValueChars);

// A body as it goes into a log line: whole up to maxLoggedBodyBytes, else a short head and its
// size, never megabytes; a PDF as its size only. Otherwise as logValue writes it.
inline constexpr qsizetype maxLoggedBodyBytes = 4096;
inline constexpr qsizetype loggedHeadBytes = 200;
QString bodyForLog(const QByteArray &body);
// A request's body line: the station's own words around ids and codes from outside.
inline constexpr qsizetype maxLoggedRequestChars = 400;

// The backstop for a whole log line, whatever its values: a line that is longer is cut (its own
// line breaks kept: some records log on several lines on purpose).
inline constexpr qsizetype maxLogLineChars = 6144;
QString boundedLogLine(const QString &line);

// A yes/no as log lines spell it: "true" or "false".
inline QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}
