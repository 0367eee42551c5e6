#include "log_text.h"

#include "bounded_text.h"

#include <QRegularExpression>

QString cleanAddress(const QString &text)
{
    if (!text.contains(QLatin1String("labels")))
        return text;
    // The key runs to the next character that cannot be part of a path segment.
    static const QRegularExpression labelKey(
        QStringLiteral(R"((proxy\\?/api\\?/public\\?/labels\\?/)[^\s"'?#&,;()<>{}\[\]\\]+)"));
    QString cleaned = text;
    cleaned.replace(labelKey, QStringLiteral("\\1***"));
    return cleaned;
}

namespace {
bool isControl(QChar c)
{
    const QChar::Category category = c.category();
    return category == QChar::Other_Control || category == QChar::Separator_Line || category == QChar::Separator_Paragraph;
}

QString escapeOf(QChar c)
{
    switch (c.unicode()) {
    case '\n':
        return QStringLiteral("\\n");
    case '\r':
        return QStringLiteral("\\r");
    case '\t':
        return QStringLiteral("\\t");
    default:
        return QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
    }
}

// The written start of the value and how many of its UTF-16 units it covers. An escape counts
// with its own length, so the written text never passes maxChars.
QString visibleStart(QStringView value, qsizetype maxChars, qsizetype *covered)
{
    QString text;
    text.reserve(qMin(value.size(), maxChars));
    qsizetype i = 0;
    while (i < value.size()) {
        const QChar c = value[i];
        if (isControl(c)) {
            const QString escape = escapeOf(c);
            if (text.size() + escape.size() > maxChars)
                break;
            text += escape;
            ++i;
            continue;
        }
        const qsizetype units = c.isHighSurrogate() && i + 1 < value.size() && value[i + 1].isLowSurrogate() ? 2 : 1;
        if (text.size() + units > maxChars)
            break;
        text += value.mid(i, units);
        i += units;
    }
    *covered = i;
    return text;
}
} // namespace

QString logValue(QStringView value, qsizetype maxChars)
{
    qsizetype covered = 0;
    QString text = visibleStart(value, maxChars, &covered);
    if (covered < value.size())
        text += QStringLiteral("… (%1 characters cut)").arg(value.size() - covered);
    return text;
}

QString bodyForLog(const QByteArray &body)
{
    if (body.startsWith("%PDF"))
        return QStringLiteral("PDF document, %1 bytes").arg(body.size());
    if (body.size() <= maxLoggedBodyBytes)
        return logValue(QString::fromUtf8(body), maxLoggedBodyBytes);
    // Only the head is decoded, cut before a UTF-8 continuation byte so it does not end in a
    // broken character.
    qsizetype cut = loggedHeadBytes;
    while (cut > 0 && (static_cast<unsigned char>(body[cut]) & 0xC0) == 0x80)
        --cut;
    qsizetype covered = 0;
    const QString head = QString::fromUtf8(body.left(cut));
    return visibleStart(head, loggedHeadBytes, &covered) + QStringLiteral("… (%1 bytes)").arg(body.size());
}

QString boundedLogLine(const QString &line)
{
    if (line.size() <= maxLogLineChars)
        return line;
    const qsizetype kept = wholeCharactersIn(line, maxLogLineChars);
    return line.left(kept) + QStringLiteral("… (%1 characters cut)").arg(line.size() - kept);
}
