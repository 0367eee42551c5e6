/*
 * Counts wrong PINs in a row and turns the count into a wait. The wait is held as a deadline,
 * which remaining() reports until it runs out.
 */
#include "pin_attempts.h"

#include <algorithm>

std::chrono::milliseconds PinAttempts::waitAfter(int wrongInRow) const
{
    if (wrongInRow < freeTries)
        return std::chrono::milliseconds(0);
    // Doubling from the fifth on; the shift stops well before it could overflow.
    const int doublings = std::min(wrongInRow - freeTries, 16);
    // With the 30 s default, the fifth wrong PIN waits 30 s, the sixth 60 s and the seventh 120 s.
    // From the tenth on (960 s), the wait is capped at 15 minutes.
    const std::chrono::milliseconds wait(_firstWait.count() << doublings);
    return std::min(wait, longestWait);
}

std::chrono::milliseconds PinAttempts::wrong()
{
    ++_wrongInRow;
    const std::chrono::milliseconds wait = waitAfter(_wrongInRow);
    // _waiting is set only for a nonzero wait. Otherwise the deadline is left as it was, and
    // remaining() ignores it.
    _waiting = wait.count() > 0;
    if (_waiting)
        _until = QDeadlineTimer(wait);
    return wait;
}

void PinAttempts::right()
{
    _wrongInRow = 0;
    _waiting = false;
}

std::chrono::milliseconds PinAttempts::remaining() const
{
    if (!_waiting)
        return std::chrono::milliseconds(0);
    // Clamped at zero once the deadline has passed.
    return std::max(std::chrono::milliseconds(_until.remainingTime()), std::chrono::milliseconds(0));
}
