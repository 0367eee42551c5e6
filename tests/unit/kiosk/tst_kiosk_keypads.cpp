/*
 * Drives the two PIN keypads key by key and reads back their display, feedback and colour.
 * NumericSelectPWKeypadState chooses a PIN that must be typed twice; NumericKeypadState compares
 * digits against a set PIN and signals unlocked or rejected. Each slot sets up a TestEnvironment
 * with the locator, so the keypads reach the KioskModel, whose PinAttempts counts wrong PINs
 * across both unlock keypads. Every onKey is awaited to its end, and a shortened reset delay makes
 * the flash after a result finish quickly. Further slots check the wait schedule, hardware-key
 * handling and which PINs are usable.
 */
#include "modules/kiosk/kiosk_lock_state.h"
#include "modules/kiosk/numeric_keypad_state.h"
#include "modules/kiosk/numeric_select_pw_keypad_state.h"
#include "di/locator.h"
#include "states/kiosk_model.h"
#include "states/pin_attempts.h"
#include "test_environment.h"
#include "wait_task.h"

#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;

namespace {
// "1234 OK 12" as the keys "1" "2" "3" "4" "OK" "1" "2": words of digits are typed digit by
// digit, every other word is one key.
QStringList keysOf(const QString &sequence)
{
    // For example, "1235 < 4" gives "1", "2", "3", "5", "<", "4", while "X", "a" or "!" stay as
    // single keys. SkipEmptyParts drops doubled blanks, so no empty word reaches the digit check.
    QStringList keys;
    for (const QString &word : sequence.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const bool digits = std::all_of(word.begin(), word.end(), [](QChar c) { return c.isDigit(); });
        if (!digits) {
            keys.append(word);
            continue;
        }
        for (const QChar digit : word)
            keys.append(QString(digit));
    }
    return keys;
}

// The coroutine form lets a sequence be started and awaited later, as in flashes. The list is
// taken by value so the coroutine frame owns it after the caller's temporary is gone.
QCoro::Task<void> typeKeys(NumericKeypadState &keypad, QStringList keys)
{
    for (const QString &key : keys)
        co_await keypad.onKey(key);
}
} // namespace

// The two PIN keypads as their keys are pressed, each press run to its end (flash included).
class TestKioskKeypads : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void choosingAPin_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("chosen"); // empty: no PIN chosen
        QTest::addColumn<QString>("titleKey");
        // Each position is a digit, "X" or "_" followed by two spaces, with at least four
        // positions, as in "9  7  _  _  ".
        QTest::addColumn<QString>("display");

        const QString choose = NumericSelectPWKeypadState::chooseKey;
        const QString repeat = NumericSelectPWKeypadState::repeatKey;
        // Three digits and OK are too short, so the keypad stays at the choose step with nothing
        // kept.
        QTest::newRow("three digits are too short") << "123 OK" << "" << choose << "_  _  _  _  ";
        QTest::newRow("OK on nothing") << "OK" << "" << choose << "_  _  _  _  ";
        QTest::newRow("first entry waits for its repetition") << "1234 OK" << "" << repeat << "_  _  _  _  ";
        QTest::newRow("digits typed so far, in clear") << "1234 OK 97" << "" << repeat << "9  7  _  _  ";
        QTest::newRow("same four digits twice") << "1234 OK 1234 OK" << "1234" << choose << "_  _  _  _  ";
        QTest::newRow("mismatch starts over") << "1234 OK 5678 OK" << "" << choose << "_  _  _  _  ";
        // After the mismatch the next entry is a first entry again, not a repetition.
        QTest::newRow("after a mismatch the old PIN is gone") << "1234 OK 5678 OK 1234 OK" << "" << repeat << "_  _  _  _  ";
        // The short "12 OK" drops back to a first entry, so the following "1234 OK" waits for its
        // repetition again.
        QTest::newRow("too short while repeating starts over") << "1234 OK 12 OK 1234 OK" << "" << repeat << "_  _  _  _  ";
        QTest::newRow("six digits") << "123456 OK 123456 OK" << "123456" << choose << "_  _  _  _  ";
        // Digits beyond four widen the display, so six typed digits show six positions.
        QTest::newRow("six digits shown") << "123456" << "" << choose << "1  2  3  4  5  6  ";
        QTest::newRow("< takes the last digit back") << "1235 < 4 OK 1234 OK" << "1234" << choose << "_  _  _  _  ";
        QTest::newRow("< on nothing does nothing") << "< < 1234 OK < 1234 OK" << "1234" << choose << "_  _  _  _  ";
        // The thirteenth digit is refused, so the first entry is the twelve digits that the second
        // entry matches.
        QTest::newRow("a thirteenth digit is refused") << "1234567890123 OK 123456789012 OK" << "123456789012" << choose << "_  _  _  _  ";
        // On this keypad "X" and "a" are not keys and change nothing.
        QTest::newRow("keys that are not on the grid") << "12 X a 34 OK 1234 OK" << "1234" << choose << "_  _  _  _  ";
    }
    void choosingAPin()
    {
        QFETCH(QString, keys);
        QFETCH(QString, chosen);
        QFETCH(QString, titleKey);
        QFETCH(QString, display);
        TestEnvironment env;
        env.setupLocator();
        NumericSelectPWKeypadState keypad;
        // A 1 ms reset lets each awaited press finish its flash, so feedback is back to Neutral at
        // the end.
        keypad.setResetDelay(1ms);
        QSignalSpy pins(&keypad, &NumericSelectPWKeypadState::pinChosen);
        for (const QString &key : keysOf(keys))
            waitTask(keypad.onKey(key));
        // pinChosen fires once, carrying the PIN, or not at all.
        QCOMPARE(pins.size(), chosen.isEmpty() ? 0 : 1);
        if (!chosen.isEmpty())
            QCOMPARE(pins.first().first().toString(), chosen);
        QCOMPARE(keypad.titleKey(), titleKey);
        QCOMPARE(keypad.display(), display);
        QCOMPARE(keypad.feedback(), Keypad::Feedback::Neutral);
    }

    void unlocking_data()
    {
        QTest::addColumn<QString>("pin");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<int>("unlocked");
        QTest::addColumn<int>("rejected");
        QTest::addColumn<QString>("display");

        // The comparison runs as soon as the digits reach the PIN's length, with no OK key. Typed
        // digits show as "X" and never in clear.
        QTest::newRow("right PIN") << "2468" << "2468" << 1 << 0 << "_  _  _  _  ";
        QTest::newRow("wrong PIN") << "2468" << "2469" << 0 << 1 << "_  _  _  _  ";
        QTest::newRow("digits never shown") << "2468" << "24" << 0 << 0 << "X  X  _  _  ";
        // A six-digit PIN is not compared after four digits, so nothing is signalled yet.
        QTest::newRow("six-digit PIN: nothing compared after four") << "246813" << "2468" << 0 << 0 << "X  X  X  X  ";
        QTest::newRow("six-digit PIN: six X before the comparison") << "246813" << "24681" << 0 << 0 << "X  X  X  X  X  ";
        QTest::newRow("six-digit PIN: compared at the sixth") << "246813" << "246813" << 1 << 0 << "_  _  _  _  ";
        QTest::newRow("< on nothing does nothing") << "2468" << "< < 2468" << 1 << 0 << "_  _  _  _  ";
        QTest::newRow("< takes the last digit back") << "2468" << "247 < 68" << 1 << 0 << "_  _  _  _  ";
        QTest::newRow("X clears everything") << "2468" << "246 X 2468" << 1 << 0 << "_  _  _  _  ";
        QTest::newRow("X leaves an empty display") << "2468" << "246 X" << 0 << 0 << "_  _  _  _  ";
        // "1111" is rejected and clears the input, then "2468" opens, giving one of each signal.
        QTest::newRow("wrong, then right") << "2468" << "1111 2468" << 1 << 1 << "_  _  _  _  ";
        // OK, "a" and "!" are not keys of the unlock keypad and are skipped.
        QTest::newRow("keys that are not on the grid") << "2468" << "OK a 24 ! 68" << 1 << 0 << "_  _  _  _  ";
        // With an empty PIN, four digits trigger no comparison and no signal.
        QTest::newRow("an empty PIN never matches") << "" << "2468" << 0 << 0 << "X  X  X  X  ";
    }
    void unlocking()
    {
        QFETCH(QString, pin);
        QFETCH(QString, keys);
        QFETCH(int, unlocked);
        QFETCH(int, rejected);
        QFETCH(QString, display);
        TestEnvironment env;
        env.setupLocator();
        NumericKeypadState keypad;
        keypad.setPin(pin);
        keypad.setResetDelay(1ms);
        QSignalSpy opened(&keypad, &NumericKeypadState::unlocked);
        QSignalSpy refused(&keypad, &NumericKeypadState::rejected);
        for (const QString &key : keysOf(keys))
            waitTask(keypad.onKey(key));
        QCOMPARE(opened.size(), unlocked);
        QCOMPARE(refused.size(), rejected);
        QCOMPARE(keypad.display(), display);
        QCOMPARE(keypad.feedback(), Keypad::Feedback::Neutral);
    }

    // The display flashes while the reset waits, in the keypad's colour, and a newer entry is not
    // wiped by an older flash's reset.
    void flashes()
    {
        TestEnvironment env;
        env.setupLocator();
        NumericKeypadState unlock;
        unlock.setPin(QStringLiteral("2468"));
        unlock.setResetDelay(50ms);
        for (const QString &key : keysOf(QStringLiteral("246")))
            waitTask(unlock.onKey(key));
        // The task is started but not awaited, so the checks run while it waits out its 50 ms
        // reset. Four X show in the rejection colour.
        QCoro::Task<void> wrong = unlock.onKey(QStringLiteral("9"));
        QCOMPARE(unlock.feedback(), Keypad::Feedback::Rejected);
        QCOMPARE(unlock.displayColor(), QColor::fromRgba(0xFFFF0039));
        QCOMPARE(unlock.display(), QStringLiteral("X  X  X  X  "));
        waitTask(std::move(wrong));
        // After the reset the display is white again and the input empty.
        QCOMPARE(unlock.displayColor(), QColor(Qt::white));
        QCOMPARE(unlock.input(), QString());

        for (const QString &key : keysOf(QStringLiteral("246")))
            waitTask(unlock.onKey(key));
        // A right PIN flashes in a different colour from a wrong one.
        QCoro::Task<void> right = unlock.onKey(QStringLiteral("8"));
        QCOMPARE(unlock.displayColor(), QColor::fromRgba(0xFF00C853));
        waitTask(std::move(right));

        // Restarting during a flash (the sheet opened again) keeps what is typed after it.
        QCoro::Task<void> again = typeKeys(unlock, keysOf(QStringLiteral("1111")));
        QCOMPARE(unlock.feedback(), Keypad::Feedback::Rejected);
        unlock.restart();
        waitTask(unlock.onKey(QStringLiteral("2")));
        waitTask(std::move(again));
        QCOMPARE(unlock.input(), QStringLiteral("2"));
        QCOMPARE(unlock.feedback(), Keypad::Feedback::Neutral);

        NumericSelectPWKeypadState choose;
        choose.setResetDelay(50ms);
        for (const QString &key : keysOf(QStringLiteral("123")))
            waitTask(choose.onKey(key));
        // The choosing keypad keeps the too-short digits visible during its flash and clears them
        // only after the reset.
        QCoro::Task<void> tooShort = choose.onKey(QStringLiteral("OK"));
        QCOMPARE(choose.displayColor(), QColor::fromRgba(0xFFFF0039));
        QCOMPARE(choose.display(), QStringLiteral("1  2  3  _  "));
        waitTask(std::move(tooShort));
        QCOMPARE(choose.display(), QStringLiteral("_  _  _  _  "));
        QCOMPARE(choose.displayColor(), QColor(Qt::white));
    }

    // A PIN cannot be guessed: five wrong PINs are free, then each wrong one makes the keypads
    // rest, from 30 s doubling up to 15 minutes.
    void pinWaits_data()
    {
        QTest::addColumn<int>("wrongInRow");
        QTest::addColumn<int>("waitSeconds");
        QTest::newRow("four") << 4 << 0;
        // Five wrong PINs start at 30 s, and each further one doubles the wait: 6 gives 60 and 9
        // gives 480. Ten would double to 960 but is capped at 900.
        QTest::newRow("five") << 5 << 30;
        QTest::newRow("six") << 6 << 60;
        QTest::newRow("seven") << 7 << 120;
        QTest::newRow("nine") << 9 << 480;
        QTest::newRow("ten: the longest") << 10 << 900;
        QTest::newRow("a hundred") << 100 << 900;
    }
    void pinWaits()
    {
        QFETCH(int, wrongInRow);
        QFETCH(int, waitSeconds);
        PinAttempts attempts;
        // waitAfter returns milliseconds, so the expected seconds are converted before comparing.
        QCOMPARE(attempts.waitAfter(wrongInRow), std::chrono::milliseconds(std::chrono::seconds(waitSeconds)));
    }

    // Both kiosk keypads count together. During the wait no key counts, not even the right PIN,
    // and the keypad shows how long; the log says so. Afterwards the right PIN opens and ends
    // the count.
    void pinGuessingRests()
    {
        TestEnvironment env;
        env.setupLocator();
        env.startLogging();
        // The first wait is shortened to 300 ms to keep the test quick, which is why the log reads
        // "0.3 s".
        getIt<KioskModel>().pinAttempts().setFirstWait(300ms);
        NumericKeypadState unlock;
        NumericKeypadState close;
        for (NumericKeypadState *keypad : {&unlock, &close}) {
            keypad->setPin(QStringLiteral("2468"));
            keypad->setResetDelay(1ms);
        }
        QSignalSpy opened(&unlock, &NumericKeypadState::unlocked);
        waitTask(typeKeys(unlock, keysOf(QStringLiteral("1111 1112 1113"))));
        // Three wrong PINs on unlock plus one on close make four, so there is no wait yet. The
        // fifth, on close, starts the wait, which shows the count is shared.
        waitTask(typeKeys(close, keysOf(QStringLiteral("1114"))));
        QCOMPARE(unlock.waitSeconds(), 0);
        waitTask(typeKeys(close, keysOf(QStringLiteral("1115"))));
        QVERIFY(logText().contains(QStringLiteral("[ERROR]: [NumericKeypad]: onKey(): 5 wrong PINs in a row; the keypads take no key for 0.3 s")));

        // Resting: the right PIN on either keypad does nothing, and both show the wait.
        waitTask(typeKeys(unlock, keysOf(QStringLiteral("2468"))));
        waitTask(typeKeys(close, keysOf(QStringLiteral("2468"))));
        QCOMPARE(opened.size(), 0);
        QCOMPARE(unlock.input(), QString());
        // The remaining wait is under 300 ms but shows as 1 second, "0:01": a partial second is
        // shown as a whole one.
        QCOMPARE(unlock.waitSeconds(), 1);
        QCOMPARE(unlock.waitText(), QStringLiteral("0:01"));
        // restart does not lift the wait; close still shows it.
        close.restart();
        QCOMPARE(close.waitSeconds(), 1);

        // After the wait: one more wrong PIN rests twice as long; the right one opens.
        QTRY_COMPARE(unlock.waitSeconds(), 0);
        QCOMPARE(unlock.waitText(), QString());
        // The sixth wrong PIN waits twice the first wait, 600 ms, hence the 2000 ms retry timeout.
        waitTask(typeKeys(unlock, keysOf(QStringLiteral("1116"))));
        QVERIFY(unlock.waitSeconds() > 0);
        QTRY_COMPARE_WITH_TIMEOUT(unlock.waitSeconds(), 0, 2000);
        waitTask(typeKeys(unlock, keysOf(QStringLiteral("2468"))));
        QCOMPARE(opened.size(), 1);
        // The right PIN resets the shared count of wrong PINs to zero.
        QCOMPARE(getIt<KioskModel>().pinAttempts().wrongInRow(), 0);
    }

    // The hardware keyboard: digits type, letters and symbols are swallowed and type nothing,
    // Backspace is "<", Enter is "OK" on the choosing keypad and Delete "X" on the unlock keypad.
    void hardwareKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("modifiers");
        // Both keypads start with "12" typed. The Taken columns are pressHardwareKey's result,
        // which says whether the keypad consumed the key.
        QTest::addColumn<QString>("chooseInput"); // from "12"
        QTest::addColumn<bool>("chooseTaken");
        QTest::addColumn<QString>("unlockInput"); // from "12"
        QTest::addColumn<bool>("unlockTaken");

        const int none = Qt::NoModifier;
        QTest::newRow("digit") << int(Qt::Key_3) << "3" << none << "123" << true << "123" << true;
        QTest::newRow("keypad digit") << int(Qt::Key_3) << "3" << int(Qt::KeypadModifier) << "123" << true << "123" << true;
        // A digit is recognised by its text, so Key_unknown with the text "3" still types.
        QTest::newRow("digit as a scanner sends it") << int(Qt::Key_unknown) << "3" << none << "123" << true << "123" << true;
        QTest::newRow("letter") << int(Qt::Key_A) << "a" << none << "12" << true << "12" << true;
        QTest::newRow("capital letter") << int(Qt::Key_A) << "A" << int(Qt::ShiftModifier) << "12" << true << "12" << true;
        QTest::newRow("digit of another script") << int(Qt::Key_unknown) << QString::fromUtf8("\u0663") << none << "12" << true << "12" << true;
        // With Ctrl held, a digit is swallowed without typing.
        QTest::newRow("Ctrl with a digit") << int(Qt::Key_3) << "3" << int(Qt::ControlModifier) << "12" << true << "12" << true;
        QTest::newRow("Backspace") << int(Qt::Key_Backspace) << "\b" << none << "1" << true << "1" << true;
        // Delete is not consumed by the choosing keypad, but on the unlock keypad it clears the
        // whole input.
        QTest::newRow("Delete") << int(Qt::Key_Delete) << "" << none << "12" << false << "" << true;
        QTest::newRow("Enter") << int(Qt::Key_Return) << "\r" << none << "12" << true << "12" << false;
        // Escape is consumed by neither keypad.
        QTest::newRow("Escape") << int(Qt::Key_Escape) << "\x1b" << none << "12" << false << "12" << false;
    }
    void hardwareKeys()
    {
        QFETCH(int, key);
        QFETCH(QString, text);
        QFETCH(int, modifiers);
        QFETCH(QString, chooseInput);
        QFETCH(bool, chooseTaken);
        QFETCH(QString, unlockInput);
        QFETCH(bool, unlockTaken);
        TestEnvironment env;
        env.setupLocator();

        NumericSelectPWKeypadState choose;
        waitTask(choose.onKey(QStringLiteral("1")));
        waitTask(choose.onKey(QStringLiteral("2")));
        QCOMPARE(choose.pressHardwareKey(key, text, modifiers), chooseTaken);
        QCOMPARE(choose.input(), chooseInput);

        NumericKeypadState unlock;
        // A six-digit PIN keeps "123" from triggering a comparison that would clear the input.
        unlock.setPin(QStringLiteral("999999"));
        waitTask(unlock.onKey(QStringLiteral("1")));
        waitTask(unlock.onKey(QStringLiteral("2")));
        QCOMPARE(unlock.pressHardwareKey(key, text, modifiers), unlockTaken);
        QCOMPARE(unlock.input(), unlockInput);
    }

    // Only 4 to 12 ASCII digits can become the kiosk's PIN: anything else could never be typed on
    // the unlock keypad.
    void usablePins_data()
    {
        QTest::addColumn<QString>("pin");
        QTest::addColumn<bool>("usable");
        // The bounds 4 and 12 are inclusive, and only ASCII digits count.
        QTest::newRow("four digits") << "0000" << true;
        QTest::newRow("twelve digits") << "123456789012" << true;
        QTest::newRow("three digits") << "123" << false;
        QTest::newRow("thirteen digits") << "1234567890123" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("letters") << "abcd" << false;
        QTest::newRow("digits of another script") << QString::fromUtf8("\u0661\u0662\u0663\u0664") << false;
        QTest::newRow("blank inside") << "12 34" << false;
    }
    void usablePins()
    {
        QFETCH(QString, pin);
        QFETCH(bool, usable);
        // isUsablePin is static, so it is checked without a keypad.
        QCOMPARE(KioskLockState::isUsablePin(pin), usable);
    }
};

QTEST_GUILESS_MAIN(TestKioskKeypads)
#include "tst_kiosk_keypads.moc"
