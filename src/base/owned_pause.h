#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <chrono>
#include <coroutine>
#include <memory>

// A pause that belongs to an object: `co_await pauseFor(owner, duration)` ends when the time has
// passed, or at once when the owner is destroyed. A plain sleep outlives its screen: when the
// screen goes, the coroutine waiting on it is never resumed, and its frame (with everything it
// holds) is never freed. The result is true when the time passed with the owner alive, false when
// the owner went. A coroutine resumed for a gone owner runs inside the owner's destruction, so it
// must touch nothing of the owner's afterwards: it returns.
//
// Take the result into a variable before testing it. GCC 12 builds `if (co_await a && b)` wrongly:
// the frame resumed for a gone owner is no longer the one that waited, and the station crashes.
class OwnedPause
{
public:
    OwnedPause(QObject *owner, std::chrono::milliseconds duration)
        : _owner(owner)
        , _duration(duration)
    {
    }

    bool await_ready() const noexcept { return !_owner; }

    void await_suspend(std::coroutine_handle<> waiting)
    {
        // A child of the owner, so the owner's destruction takes it along and says so.
        auto *timer = new QTimer(_owner.data());
        timer->setSingleShot(true);
        auto state = std::make_shared<State>(State{waiting, _result});
        QObject::connect(timer, &QTimer::timeout, timer, [state, timer] {
            // The owner stays; so does the timer until the event loop takes it.
            timer->disconnect();
            timer->deleteLater();
            state->finish(true);
        });
        QObject::connect(timer, &QObject::destroyed, [state] { state->finish(false); });
        timer->start(_duration);
    }

    bool await_resume() const noexcept { return _result && *_result; }

private:
    struct State
    {
        std::coroutine_handle<> waiting;
        std::shared_ptr<bool> result;
        bool done = false;

        void finish(bool ownerAlive)
        {
            if (done)
                return;
            done = true;
            *result = ownerAlive;
            waiting.resume();
        }
    };

    QPointer<QObject> _owner;
    std::chrono::milliseconds _duration;
    // Outlives a resume that destroys the awaiter's own frame only as long as the frame does;
    // written before the resume, read by await_resume() inside it.
    std::shared_ptr<bool> _result = std::make_shared<bool>(false);
};

inline OwnedPause pauseFor(QObject *owner, std::chrono::milliseconds duration)
{
    return OwnedPause(owner, duration);
}
