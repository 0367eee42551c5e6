/*
 * Lets one coroutine at a time wait for an event or a timeout. fire() sets _fired and queues at
 * most one resume while a waiter is suspended. The single-shot timer resumes the waiter on
 * timeout. resumeWaiter clears the handle and stops the timer before resuming, so whichever path
 * comes second finds no waiter and returns.
 */
#include "signal_latch.h"

SignalLatch::SignalLatch()
{
    _timer.setSingleShot(true);
    connect(&_timer, &QTimer::timeout, this, &SignalLatch::resumeWaiter);
}

void SignalLatch::fire()
{
    _fired = true;
    if (_waiter && !_resumeQueued) {
        _resumeQueued = true;
        QMetaObject::invokeMethod(this, [this] {
            _resumeQueued = false;
            resumeWaiter();
        }, Qt::QueuedConnection);
    }
}

void SignalLatch::resumeWaiter()
{
    if (!_waiter)
        return;
    const std::coroutine_handle<> waiter = _waiter;
    _waiter = {};
    _timer.stop();
    waiter.resume();
}

void SignalLatch::Awaiter::await_suspend(std::coroutine_handle<> waiter)
{
    latch._waiter = waiter;
    latch._timer.start(std::max(timeout, std::chrono::milliseconds(0)));
}

bool SignalLatch::Awaiter::await_resume() noexcept
{
    const bool fired = latch._fired;
    // Cleared here so the next wait blocks until a new event instead of returning at once on this
    // one.
    latch._fired = false;
    return fired;
}
