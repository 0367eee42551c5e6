#pragma once

#include <QDeadlineTimer>
#include <chrono>

// Wrong PINs in a row at the kiosk, over both of its keypads (unlock and close). A four-digit PIN
// with unlimited tries falls to a patient guest within hours, so after `freeTries` wrong PINs the
// keypads refuse input for a while: `firstWait`, doubling with each further wrong PIN up to
// `longestWait`. The right PIN ends the count. In memory: a restart ends the kiosk as well.
class PinAttempts
{
public:
    static constexpr int freeTries = 5;
    static constexpr std::chrono::milliseconds defaultFirstWait{std::chrono::seconds(30)};
    static constexpr std::chrono::milliseconds longestWait{std::chrono::minutes(15)};

    // A wrong PIN; returns the wait it starts (zero within the free tries).
    std::chrono::milliseconds wrong();
    void right();
    // Time left before the next PIN is taken; zero when free.
    std::chrono::milliseconds remaining() const;
    int wrongInRow() const { return _wrongInRow; }
    // The wait after the given number of wrong PINs in a row.
    std::chrono::milliseconds waitAfter(int wrongInRow) const;
    // Tests shorten the waits.
    void setFirstWait(std::chrono::milliseconds wait) { _firstWait = wait; }

private:
    int _wrongInRow = 0;
    std::chrono::milliseconds _firstWait = defaultFirstWait;
    QDeadlineTimer _until{QDeadlineTimer::Forever};
    bool _waiting = false;
};
