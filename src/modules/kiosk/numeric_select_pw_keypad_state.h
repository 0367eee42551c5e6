#pragma once

#include "keypad.h"
#include "services/local/logging_service.h"

#include <QColor>
#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <chrono>
#include <qcoro/qcorotask.h>

// Choosing a PIN: typed once, "OK", typed again, "OK". Digits are shown in clear. A too short
// entry or a repetition that differs flashes red and starts over from the beginning; a matching
// repetition flashes green and reports the PIN through pinChosen.
class NumericSelectPWKeypadState : public QObject, private Loggable
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int minLength READ minLength WRITE setMinLength NOTIFY minLengthChanged)
    // A translation key: "KIOSK_KEYPAD.CHOOSE_PIN" or "KIOSK_KEYPAD.REPEAT_PIN".
    Q_PROPERTY(QString titleKey READ titleKey NOTIFY changed)
    Q_PROPERTY(QString display READ display NOTIFY changed)
    Q_PROPERTY(Keypad::Feedback feedback READ feedback NOTIFY changed)
    Q_PROPERTY(QColor displayColor READ displayColor NOTIFY changed)
    // The twelve keys, row by row.
    Q_PROPERTY(QStringList keys READ keys CONSTANT)
public:
    static inline const QString chooseKey = QStringLiteral("KIOSK_KEYPAD.CHOOSE_PIN");
    static inline const QString repeatKey = QStringLiteral("KIOSK_KEYPAD.REPEAT_PIN");

    explicit NumericSelectPWKeypadState(QObject *parent = nullptr);

    int minLength() const { return _minLength; }
    void setMinLength(int length);
    QString titleKey() const { return _firstEntry.isEmpty() ? chooseKey : repeatKey; }
    QString display() const { return Keypad::displayOf(_input, true); }
    Keypad::Feedback feedback() const { return _feedback; }
    QColor displayColor() const { return Keypad::colorOf(_feedback); }
    QStringList keys() const;
    QString input() const { return _input; }
    // Tests shorten the flash.
    void setResetDelay(std::chrono::milliseconds delay) { _resetDelay = delay; }

    // One key of the grid ("0"-"9", "<", "OK"); anything else is ignored. Finishes after the
    // flash when the key causes one.
    QCoro::Task<void> onKey(QString key);
    Q_INVOKABLE void press(const QString &key);
    // A key of the hardware keyboard: digits, Backspace as "<", Enter as "OK". Letters and
    // symbols are swallowed; true when the key was taken.
    Q_INVOKABLE bool pressHardwareKey(int key, const QString &text, int modifiers);
    // Back to an empty start, for a sheet that opens again.
    Q_INVOKABLE void restart();

Q_SIGNALS:
    void minLengthChanged();
    void changed();
    void pinChosen(const QString &pin);

private:
    // Shows the feedback; returns the flash's number for endFlash.
    quint64 beginFlash(Keypad::Feedback feedback);
    // After the delay: empty and white again, unless a newer flash or a restart came first.
    QCoro::Task<void> endFlash(quint64 generation);
    void setInput(QString input);

    int _minLength = 4;
    QString _input;
    QString _firstEntry;
    Keypad::Feedback _feedback = Keypad::Feedback::Neutral;
    // Counts flashes and restarts, so a flash's reset never wipes what came after it.
    quint64 _generation = 0;
    std::chrono::milliseconds _resetDelay{Keypad::resetDelayMs};
};
