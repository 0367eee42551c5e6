#include "attempt_limiter.h"

AttemptLimiter::AttemptLimiter(Policy policy, std::function<qint64()> clock)
    : m_policy(policy), m_clock(std::move(clock))
{
}

qint64 AttemptLimiter::delayAfter(int failures) const
{
    // failures >= freeFailures here; the first delay follows the last free failure.
    const int doublings = failures - m_policy.freeFailures;
    qint64 delay = m_policy.firstDelayMs;
    for (int i = 0; i < doublings && delay < m_policy.maxDelayMs; ++i)
        delay *= 2;
    return qMin(delay, m_policy.maxDelayMs);
}

qint64 AttemptLimiter::begin(const QByteArray &key)
{
    const qint64 now = m_clock();
    if (m_entries.size() >= m_pruneAt)
        prune(now);
    Entry &e = m_entries[key];
    if (e.blockedUntil > now)
        return e.blockedUntil - now;
    if (e.failures > 0 && now - e.lastAttempt >= m_policy.forgetAfterMs)
        e = Entry{};
    ++e.failures;
    e.lastAttempt = now;
    if (e.failures >= m_policy.freeFailures)
        e.blockedUntil = now + delayAfter(e.failures);
    return 0;
}

void AttemptLimiter::withdraw(const QByteArray &key)
{
    auto it = m_entries.find(key);
    if (it == m_entries.end())
        return;
    if (it->failures > 0)
        --it->failures;
    // A delay the withdrawn attempt set stays when failures before it had set one too: rare,
    // and never in a guesser's favour.
    if (it->failures < m_policy.freeFailures)
        it->blockedUntil = 0;
    if (it->failures == 0)
        m_entries.erase(it);
}

void AttemptLimiter::forget(const QByteArray &key)
{
    m_entries.remove(key);
}

void AttemptLimiter::prune(qint64 now)
{
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (it->blockedUntil <= now && now - it->lastAttempt >= m_policy.forgetAfterMs)
            it = m_entries.erase(it);
        else
            ++it;
    }
    // Many keys at once (addresses of a whole network): prune again only once the table has
    // doubled, so the cost stays spread over the attempts.
    m_pruneAt = qMax<qsizetype>(1024, m_entries.size() * 2);
}
