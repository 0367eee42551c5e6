/*
 * Lets the user choose a PIN by typing it twice, each time confirmed with OK, all within the onKey
 * coroutine. _firstEntry holds the first confirmed entry; it decides the title key and is what the
 * second entry is compared with. Every flash goes through beginFlash, which bumps _generation, and
 * endFlash empties the display after the reset delay only if no later flash or restart has bumped
 * it again. Digits and "<" only edit the input, and any other key but OK is ignored.
 */
#include "numeric_select_pw_keypad_state.h"

#include "base/owned_pause.h"
#include <QPointer>
#include <qcoro/qcorotimer.h>

NumericSelectPWKeypadState::NumericSelectPWKeypadState(QObject *parent)
    : QObject(parent)
    , Loggable(QStringLiteral("NumericSelectPWKeypad"))
{
}

void NumericSelectPWKeypadState::setMinLength(int length)
{
    // No signal when the length stays the same.
    if (_minLength == length)
        return;
    _minLength = length;
    Q_EMIT minLengthChanged();
}

QStringList NumericSelectPWKeypadState::keys() const
{
    return {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5"),
            QStringLiteral("6"), QStringLiteral("7"), QStringLiteral("8"), QStringLiteral("9"), QStringLiteral("<"),
            QStringLiteral("0"), QStringLiteral("OK")};
}

void NumericSelectPWKeypadState::setInput(QString input)
{
    _input = std::move(input);
    Q_EMIT changed();
}

void NumericSelectPWKeypadState::press(const QString &key)
{
    startDetached(QStringLiteral("onKey"), onKey(key));
}

bool NumericSelectPWKeypadState::pressHardwareKey(int key, const QString &text, int modifiers)
{
    const QString digit = Keypad::digitOf(key, text, Qt::KeyboardModifiers(modifiers));
    if (!digit.isEmpty())
        press(digit);
    else if (key == Qt::Key_Backspace)
        press(QStringLiteral("<"));
    else if (key == Qt::Key_Return || key == Qt::Key_Enter)
        press(QStringLiteral("OK"));
    else
        return !text.isEmpty() && text.at(0).isPrint();
    return true;
}

void NumericSelectPWKeypadState::restart()
{
    // Bumping the generation keeps a pending endFlash from clearing this new start.
    ++_generation;
    _firstEntry.clear();
    _feedback = Keypad::Feedback::Neutral;
    setInput(QString());
}

QCoro::Task<void> NumericSelectPWKeypadState::onKey(QString key)
{
    // Digits past maxDigits are dropped without feedback; nothing is checked until OK.
    if (key.size() == 1 && key.at(0) >= u'0' && key.at(0) <= u'9') {
        if (_input.size() < Keypad::maxDigits)
            setInput(_input + key);
        co_return;
    }
    if (key == u"<") {
        if (!_input.isEmpty())
            setInput(_input.chopped(1));
        co_return;
    }
    if (key != u"OK")
        co_return;

    // For example, with minLength 4, "123" followed by OK flashes red and discards any first
    // entry.
    if (_input.size() < _minLength) {
        // Starting over drops a first entry too: the title says "choose", so the next entry is a
        // new first one, not a repetition of something the user no longer sees.
        _firstEntry.clear();
        co_await endFlash(beginFlash(Keypad::Feedback::Rejected));
        co_return;
    }
    if (_firstEntry.isEmpty()) {
        // Once the first entry is stored, titleKey turns to the repeat key, and the changed signal
        // from setInput tells the view.
        _firstEntry = _input;
        setInput(QString());
        co_return;
    }
    if (_input == _firstEntry) {
        // Copied before the first entry is cleared, so the signal carries the chosen digits.
        const QString pin = _input;
        _firstEntry.clear();
        QPointer<NumericSelectPWKeypadState> self(this);
        const quint64 generation = beginFlash(Keypad::Feedback::Accepted);
        log(QStringLiteral("onKey(): PIN chosen"));
        // The receiver may close the sheet and with it this keypad.
        Q_EMIT pinChosen(pin);
        if (self)
            co_await endFlash(generation);
        co_return;
    }
    // A mismatch drops the first entry as well, so the title goes back to choosing.
    _firstEntry.clear();
    co_await endFlash(beginFlash(Keypad::Feedback::Rejected));
}

quint64 NumericSelectPWKeypadState::beginFlash(Keypad::Feedback feedback)
{
    _feedback = feedback;
    Q_EMIT changed();
    // Returns the value after the increment, e.g. 3 becomes 4, which endFlash compares later.
    return ++_generation;
}

QCoro::Task<void> NumericSelectPWKeypadState::endFlash(quint64 generation)
{
    const bool elapsed = co_await pauseFor(this, _resetDelay);
    // A pause that did not run out, or a newer flash or restart, leaves the display untouched.
    if (!elapsed || generation != _generation)
        co_return;
    _feedback = Keypad::Feedback::Neutral;
    setInput(QString());
}
