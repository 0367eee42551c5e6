/*
 * Static helpers the shared QML controls call for colour fallbacks, one-time-code input checks and
 * Markdown text handling; none keeps any state.
 */
#include "control_rules.h"

#include <QTextDocument>

QColor ControlRules::colorOr(const QColor &given, const QColor &paletteColor)
{
    return !given.isValid() || given.alpha() == 0 ? paletteColor : given;
}

bool ControlRules::isAcceptableOtp(const QString &text)
{
    // Shorter texts pass so a code being typed is accepted: "12" and "" are true, "1234567" and
    // "12a" false.
    if (text.size() > otpLength)
        return false;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

QString ControlRules::withLineBreaks(const QString &text)
{
    QString result = text;
    return result.replace(QStringLiteral("\\n"), QStringLiteral("  \n"));
}

QString ControlRules::markdownToPlain(const QString &markdown)
{
    QTextDocument document;
    document.setMarkdown(markdown);
    return document.toPlainText();
}
