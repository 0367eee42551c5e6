#include "bounded_text.h"

qsizetype wholeCharactersIn(QStringView text, qsizetype maxUnits)
{
    if (text.size() <= maxUnits)
        return text.size();
    qsizetype cut = qMax<qsizetype>(0, maxUnits);
    if (cut > 0 && text[cut - 1].isHighSurrogate() && text[cut].isLowSurrogate())
        --cut;
    return cut;
}

QString screenText(const QString &text, qsizetype maxChars)
{
    if (text.size() <= maxChars)
        return text;
    return text.left(wholeCharactersIn(text, maxChars)) + QStringLiteral("…");
}
