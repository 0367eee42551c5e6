#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// What the two PIN keypads share: the flash of the display after an entry, the hardware keys they
// understand and the way typed digits are drawn.
namespace Keypad {
Q_NAMESPACE
QML_ELEMENT
// White while typing, green after a good entry, red after a bad one.
enum class Feedback { Neutral, Accepted, Rejected };
Q_ENUM_NS(Feedback)

// The flash shows this long before the input is emptied.
inline constexpr int resetDelayMs = 300;
// Underscores stand in for missing digits up to this many, whatever the PIN's length, so the
// unlock keypad tells nobody how long the PIN is.
inline constexpr int displaySlots = 4;
// A longer input is refused digit by digit: nobody types a longer PIN, and an endless row of
// digits would only push the display off the sheet.
inline constexpr int maxDigits = 12;

QColor colorOf(Feedback feedback);
// One mark for every typed digit (each followed by two blanks), then "_  " for every digit still
// missing up to displaySlots.
QString displayOf(const QString &input, bool showDigits);
// The digit a hardware key types, or the empty text: letters, symbols and keys held with Ctrl,
// Alt or Meta type none.
QString digitOf(int key, const QString &text, Qt::KeyboardModifiers modifiers);
} // namespace Keypad
