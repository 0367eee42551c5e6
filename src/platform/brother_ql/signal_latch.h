#pragma once

#include <QObject>
#include <QTimer>
#include <chrono>
#include <coroutine>

// Something for a coroutine to wait on until any of several events happened, or a timeout.
// Connect the events to fire(), then `co_await latch.wait(timeout)` and look at what changed.
//
// Unlike awaiting a signal directly, events that come in bursts (a socket's stateChanged and
// connected in one go) resume the waiter once, never twice, and always from the event loop rather
// than from inside the emitting object's signal.
class SignalLatch : public QObject
{
    Q_OBJECT
public:
    SignalLatch();

    void fire();

    struct Awaiter
    {
        SignalLatch &latch;
        std::chrono::milliseconds timeout;
        bool await_ready() const noexcept { return latch._fired; }
        void await_suspend(std::coroutine_handle<> waiter);
        // True when an event came, false on the timeout.
        bool await_resume() noexcept;
    };
    Awaiter wait(std::chrono::milliseconds timeout) { return Awaiter{*this, timeout}; }

private:
    void resumeWaiter();

    std::coroutine_handle<> _waiter;
    bool _fired = false;
    bool _resumeQueued = false;
    QTimer _timer;
};
