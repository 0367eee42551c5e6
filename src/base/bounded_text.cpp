/*
 * Cuts outside text for display: wholeCharactersIn finds a cut that never splits a surrogate pair,
 * and screenText and screenLine build on it, adding "…" only when something was dropped.
 */
#include "bounded_text.h"

qsizetype wholeCharactersIn(QStringView text, qsizetype maxUnits)
{
    if (text.size() <= maxUnits)
        return text.size();
    qsizetype cut = qMax<qsizetype>(0, maxUnits);
    // Steps back one unit when the cut falls inside a pair: for "a😀" (three units) and 2, unit 1
    // is the high half, so 1 is returned.
    if (cut > 0 && text[cut - 1].isHighSurrogate() && text[cut].isLowSurrogate())
        --cut;
    return cut;
}

QString screenText(const QString &text, qsizetype maxChars)
{
    const QStringView start = QStringView(text).left(wholeCharactersIn(text, maxChars));
    qsizetype end = start.size();
    qsizetype lines = 1;
    for (qsizetype i = 0; i < start.size(); ++i) {
        // The break that would begin the fifth line ends the text: "a\nb\nc\nd\ne" keeps
        // "a\nb\nc\nd" plus "…".
        if (start[i] == QLatin1Char('\n') && ++lines > maxShownLines) {
            end = i;
            break;
        }
    }
    if (end == text.size())
        return text;
    return start.left(end).toString() + QStringLiteral("…");
}

QString screenLine(const QString &text, qsizetype maxChars)
{
    const qsizetype kept = wholeCharactersIn(text, maxChars);
    QString line = text.left(kept);
    for (QChar &c : line) {
        const QChar::Category category = c.category();
        if (category == QChar::Other_Control || category == QChar::Separator_Line || category == QChar::Separator_Paragraph)
            c = QLatin1Char(' ');
    }
    return kept < text.size() ? line + QStringLiteral("…") : line;
}
