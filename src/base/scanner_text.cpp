/*
 * Removes every ASCII control character from scanned text, then one leading three-character AIM
 * identifier, in that order.
 */
#include "scanner_text.h"

namespace ScannerText {

namespace {
bool isAsciiControl(QChar c)
{
    return c.unicode() < 0x20 || c.unicode() == 0x7f;
}

bool isAsciiLetter(QChar c)
{
    return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z'));
}

bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}
} // namespace

QString clean(const QString &raw)
{
    QString text;
    text.reserve(raw.size());
    for (const QChar c : raw)
        if (!isAsciiControl(c))
            text.append(c);
    // Tested after the control characters are gone, so "\r]Q1abc" becomes "abc"; a two-character
    // "]Q" is kept as it stands.
    if (text.size() >= 3 && text.at(0) == QLatin1Char(']') && isAsciiLetter(text.at(1)) && isAsciiDigit(text.at(2)))
        text.remove(0, 3);
    return text;
}

} // namespace ScannerText
