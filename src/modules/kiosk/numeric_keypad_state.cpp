/*
 * Checks a typed PIN against the one given to setPin, with every grid or hardware key going
 * through the onKey coroutine. While the shared attempt counter still reports a remaining wait,
 * keys are dropped. An entry that reaches the PIN's length is compared, marked Accepted or
 * Rejected and reported, and endFlash clears it after the reset delay. Each comparison and each
 * restart bumps a generation counter, so a flash that ends late leaves newer input alone. Two
 * timers run beside this: a single-shot idle watch that keys restart, and a 250 ms tick that
 * refreshes the wait display while a wait lasts.
 */
#include "numeric_keypad_state.h"

#include "base/owned_pause.h"
#include "di/locator.h"
#include "states/kiosk_model.h"

#include <QPointer>
#include <qcoro/qcorotimer.h>

NumericKeypadState::NumericKeypadState(QObject *parent)
    : QObject(parent)
    , Loggable(QStringLiteral("NumericKeypad"))
    , _attempts(getIt<KioskModel>().pinAttempts())
{
    // Each tick re-emits changed so waitSeconds and waitText count down; followWait stops the tick
    // once the wait is over.
    _waitTick.setInterval(std::chrono::milliseconds(250));
    connect(&_waitTick, &QTimer::timeout, this, &NumericKeypadState::followWait);
    _idle.setSingleShot(true);
    // Single-shot, so idle fires once per restart; a key only restarts it while it is running, so
    // after stop() keys never start a new watch.
    _idle.setInterval(idleTimeout);
    connect(&_idle, &QTimer::timeout, this, [this] {
        log(QStringLiteral("idle(): no key for a while"));
        Q_EMIT idle();
    });
}

QStringList NumericKeypadState::keys() const
{
    return {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5"),
            QStringLiteral("6"), QStringLiteral("7"), QStringLiteral("8"), QStringLiteral("9"), QStringLiteral("<"),
            QStringLiteral("0"), QStringLiteral("X")};
}

int NumericKeypadState::waitSeconds() const
{
    const qint64 ms = _attempts.remaining().count();
    // Rounds up: 1001 ms left shows 2 s and 1 ms shows 1 s, so zero appears only when the wait is
    // really over.
    return int((ms + 999) / 1000);
}

QString NumericKeypadState::waitText() const
{
    const int seconds = waitSeconds();
    if (seconds == 0)
        return QString();
    // For example, 75 seconds gives "1:15" and 5 seconds gives "0:05".
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

void NumericKeypadState::followWait()
{
    // Called when a wait begins, on restart, and by each tick, which ends the tick once nothing
    // remains.
    if (_attempts.remaining().count() > 0) {
        if (!_waitTick.isActive())
            _waitTick.start();
    } else {
        _waitTick.stop();
    }
    Q_EMIT changed();
}

void NumericKeypadState::setInput(QString input)
{
    _input = std::move(input);
    Q_EMIT changed();
}

void NumericKeypadState::press(const QString &key)
{
    startDetached(QStringLiteral("onKey"), onKey(key));
}

bool NumericKeypadState::pressHardwareKey(int key, const QString &text, int modifiers)
{
    const QString digit = Keypad::digitOf(key, text, Qt::KeyboardModifiers(modifiers));
    // Printable text that maps to no key is still reported as taken, so it is swallowed; keys
    // without printable text return false and go on.
    if (!digit.isEmpty())
        press(digit);
    else if (key == Qt::Key_Backspace)
        press(QStringLiteral("<"));
    else if (key == Qt::Key_Delete)
        press(QStringLiteral("X"));
    else
        return !text.isEmpty() && text.at(0).isPrint();
    return true;
}

void NumericKeypadState::stop()
{
    _idle.stop();
}

void NumericKeypadState::restart()
{
    _idle.start();
    // Makes any pending endFlash see a newer generation, so it leaves this fresh start alone.
    ++_generation;
    _feedback = Keypad::Feedback::Neutral;
    setInput(QString());
    followWait();
}

QCoro::Task<void> NumericKeypadState::onKey(QString key)
{
    if (_idle.isActive())
        _idle.start();
    // Too many wrong PINs: no key counts until the wait is over.
    if (_attempts.remaining().count() > 0)
        co_return;
    if (key == u"X") {
        setInput(QString());
        co_return;
    }
    if (key == u"<") {
        if (!_input.isEmpty())
            setInput(_input.chopped(1));
        co_return;
    }
    // Anything but a single digit is ignored, and so is a digit past maxDigits.
    if (key.size() != 1 || key.at(0) < u'0' || key.at(0) > u'9' || _input.size() >= Keypad::maxDigits)
        co_return;
    setInput(_input + key);
    // Compared only at exactly the PIN's length; an empty PIN is never matched.
    if (_input.size() != _pin.size())
        co_return;
    const bool right = _input == _pin;
    _feedback = right ? Keypad::Feedback::Accepted : Keypad::Feedback::Rejected;
    Q_EMIT changed();
    // The generation after the increment names this flash for endFlash.
    const quint64 generation = ++_generation;
    // A receiver of unlocked or rejected may delete the keypad, so the pointer is checked before
    // the wait is awaited.
    QPointer<NumericKeypadState> self(this);
    if (right) {
        _attempts.right();
        log(QStringLiteral("onKey(): unlocked"));
        Q_EMIT unlocked();
    } else {
        const std::chrono::milliseconds wait = _attempts.wrong();
        log(QStringLiteral("onKey(): wrong PIN"));
        if (wait.count() > 0) {
            logError(QStringLiteral("onKey(): %1 wrong PINs in a row; the keypads take no key for %2 s")
                         .arg(_attempts.wrongInRow())
                         .arg(double(wait.count()) / 1000.0));
            followWait();
        }
        Q_EMIT rejected();
    }
    if (self)
        co_await endFlash(generation);
}

QCoro::Task<void> NumericKeypadState::endFlash(quint64 generation)
{
    const bool elapsed = co_await pauseFor(this, _resetDelay);
    // A pause that did not run out, or a newer comparison or restart, leaves feedback and input as
    // they are.
    if (!elapsed || generation != _generation)
        co_return;
    _feedback = Keypad::Feedback::Neutral;
    setInput(QString());
}
