#pragma once

#include <QByteArray>
#include <QHash>

#include <functional>

// Failed attempts per key (an account, a client address) with a growing delay: after
// `freeFailures` failures every further attempt waits, the first time `firstDelayMs`, then
// twice as long after each further failure, up to `maxDelayMs`. A key without an attempt
// for `forgetAfterMs` starts afresh.
class AttemptLimiter
{
public:
    struct Policy
    {
        int freeFailures = 5;
        qint64 firstDelayMs = 1000;
        qint64 maxDelayMs = 15 * 60 * 1000;
        qint64 forgetAfterMs = 60 * 60 * 1000;
    };

    // clock: milliseconds of a monotonic clock.
    AttemptLimiter(Policy policy, std::function<qint64()> clock);

    // 0 when the key may try now, else the milliseconds it has to wait. An attempt that goes
    // ahead counts as failed at once and is taken back by withdraw() or forget(): attempts
    // sent in parallel would otherwise all pass while the first is still being checked.
    qint64 begin(const QByteArray &key);
    // The attempt turned out not to be a guess (or succeeded where only failures count).
    void withdraw(const QByteArray &key);
    // A success: the key's failures are forgotten.
    void forget(const QByteArray &key);

private:
    struct Entry
    {
        int failures = 0;
        qint64 lastAttempt = 0;
        qint64 blockedUntil = 0;
    };

    qint64 delayAfter(int failures) const;
    void prune(qint64 now);

    Policy m_policy;
    std::function<qint64()> m_clock;
    QHash<QByteArray, Entry> m_entries;
    qsizetype m_pruneAt = 1024;
};
