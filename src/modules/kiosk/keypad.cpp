#include "keypad.h"

#include "config/style_config.h"

namespace Keypad {

QColor colorOf(Feedback feedback)
{
    switch (feedback) {
    case Feedback::Accepted:
        return StyleExtrasStandard().keypadAccepted;
    case Feedback::Rejected:
        return StyleExtrasStandard().keypadRejected;
    case Feedback::Neutral:
        break;
    }
    return StyleExtrasStandard().keypadText;
}

QString displayOf(const QString &input, bool showDigits)
{
    QString text;
    for (const QChar digit : input)
        text += (showDigits ? QString(digit) : QStringLiteral("X")) + QStringLiteral("  ");
    for (qsizetype missing = input.size(); missing < displaySlots; ++missing)
        text += QStringLiteral("_  ");
    return text;
}

QString digitOf(int key, const QString &text, Qt::KeyboardModifiers modifiers)
{
    if (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return QString();
    // The text decides where there is one (a scanner sends Key_unknown with the character); only
    // the ten ASCII digits count, not digits of other scripts.
    if (!text.isEmpty())
        return text.size() == 1 && text.at(0) >= u'0' && text.at(0) <= u'9' ? text : QString();
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return QString(QChar(u'0' + (key - Qt::Key_0)));
    return QString();
}

} // namespace Keypad
