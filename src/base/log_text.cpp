#include "log_text.h"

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

QString bodyForLog(const QByteArray &body)
{
    if (body.startsWith("%PDF"))
        return QStringLiteral("PDF document, %1 bytes").arg(body.size());
    if (body.size() <= maxLoggedBodyBytes)
        return QString::fromUtf8(body);
    // Cut before a UTF-8 continuation byte, so the head does not end in a broken character.
    qsizetype cut = loggedHeadBytes;
    while (cut > 0 && (static_cast<unsigned char>(body[cut]) & 0xC0) == 0x80)
        --cut;
    return QString::fromUtf8(body.left(cut)) + QStringLiteral("… (%1 bytes)").arg(body.size());
}
