#pragma once

#include <QFuture>
#include <QPromise>
#include <QThreadPool>

#include <exception>
#include <memory>
#include <type_traits>
#include <utility>
#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>

// Runs `work` on Qt's global thread pool; the awaiting task goes on with its result (or its
// exception) on its own thread. For what would otherwise stop the interface for a noticeable time:
// rendering a page, converting an image. `work` must own everything it touches: it may still run
// after the one who asked has gone.
template<typename Work>
QCoro::Task<std::invoke_result_t<Work>> onWorker(Work work)
{
    using Result = std::invoke_result_t<Work>;
    auto promise = std::make_shared<QPromise<Result>>();
    QFuture<Result> future = promise->future();
    QThreadPool::globalInstance()->start([promise, work = std::move(work)]() mutable {
        promise->start();
        try {
            promise->addResult(work());
        } catch (...) {
            promise->setException(std::current_exception());
        }
        promise->finish();
    });
    Result result = co_await future;
    co_return result;
}
