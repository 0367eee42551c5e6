#pragma once

#include <QByteArray>
#include <QString>

// What may go into a log line. The log file is sent along with problem reports, so it must not
// hold what works as a key.

// Masks every public label address: "proxy/api/public/labels/<key>" prints a guest's name tag
// without sign-in, so the key becomes "***". Also finds the form with escaped slashes that JSON
// answers may use. Every log line passes through this, whoever wrote it.
QString cleanAddress(const QString &text);

// A body as it goes into a log line: whole up to maxLoggedBodyBytes, else its size and a short
// head, never megabytes; a PDF as its size only.
inline constexpr qsizetype maxLoggedBodyBytes = 4096;
inline constexpr qsizetype loggedHeadBytes = 512;
QString bodyForLog(const QByteArray &body);

// A yes/no as log lines spell it: "true" or "false".
inline QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}
