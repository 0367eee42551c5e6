#pragma once

#include "keypad.h"
#include "services/local/logging_service.h"
#include "states/pin_attempts.h"

#include <QColor>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <QtQml/qqmlregistration.h>
#include <chrono>
#include <qcoro/qcorotask.h>

// Unlocking with the PIN: digits are shown as "X" only; as soon as the input is exactly as long
// as the PIN it is compared, flashes green (and reports unlocked) or red, and is emptied after
// the flash. After five wrong PINs in a row (over both kiosk keypads, see PinAttempts) the keypad
// takes no key for a while and shows how long.
//
// The PIN is handed over from C++ by whoever owns the keypad (the kiosk page, the window lock)
// and is never a property QML could read.
//
// An unattended kiosk must not stay behind an open keypad: from restart() on, a keypad left
// without a key for idleTimeout reports idle() once, and its sheet closes; stop() (the sheet was
// closed) ends the watch.
class NumericKeypadState : public QObject, private Loggable
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString display READ display NOTIFY changed)
    Q_PROPERTY(Keypad::Feedback feedback READ feedback NOTIFY changed)
    Q_PROPERTY(QColor displayColor READ displayColor NOTIFY changed)
    // The twelve keys, row by row.
    Q_PROPERTY(QStringList keys READ keys CONSTANT)
    // Seconds before the next PIN is taken after too many wrong ones, and the same as "m:ss";
    // zero and empty while keys are taken.
    Q_PROPERTY(int waitSeconds READ waitSeconds NOTIFY changed)
    Q_PROPERTY(QString waitText READ waitText NOTIFY changed)
public:
    explicit NumericKeypadState(QObject *parent = nullptr);

    void setPin(const QString &pin) { _pin = pin; }
    QString display() const { return Keypad::displayOf(_input, false); }
    Keypad::Feedback feedback() const { return _feedback; }
    QColor displayColor() const { return Keypad::colorOf(_feedback); }
    QStringList keys() const;
    int waitSeconds() const;
    QString waitText() const;
    QString input() const { return _input; }
    // Tests shorten the flash and the idle time.
    void setResetDelay(std::chrono::milliseconds delay) { _resetDelay = delay; }
    void setIdleTimeout(std::chrono::milliseconds timeout) { _idle.setInterval(timeout); }
    static constexpr std::chrono::seconds idleTimeout{30};

    // One key of the grid ("0"-"9", "<", "X"); anything else is ignored. Finishes after the
    // flash when the key causes one.
    QCoro::Task<void> onKey(QString key);
    Q_INVOKABLE void press(const QString &key);
    // A key of the hardware keyboard: digits, Backspace as "<", Delete as "X". Letters and
    // symbols are swallowed; true when the key was taken.
    Q_INVOKABLE bool pressHardwareKey(int key, const QString &text, int modifiers);
    // Back to an empty, white display, and the idle watch starts.
    Q_INVOKABLE void restart();
    Q_INVOKABLE void stop();

Q_SIGNALS:
    void changed();
    void unlocked();
    void rejected();
    void idle();

private:
    QCoro::Task<void> endFlash(quint64 generation);
    void setInput(QString input);
    // Shows the wait going down while there is one.
    void followWait();

    QString _pin;
    QString _input;
    Keypad::Feedback _feedback = Keypad::Feedback::Neutral;
    // Counts comparisons and restarts, so a flash's reset never wipes what came after it.
    quint64 _generation = 0;
    std::chrono::milliseconds _resetDelay{Keypad::resetDelayMs};
    QTimer _idle;
    PinAttempts &_attempts;
    QTimer _waitTick;
};
