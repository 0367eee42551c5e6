#pragma once

#include <QSemaphore>
#include <QThreadPool>

// Holds Qt's global worker pool busy until release() (or until it goes): work handed to the pool
// waits meanwhile, so a test can see that the interface thread goes on without it, however fast
// the work itself would be.
class BusyWorkerPool
{
public:
    BusyWorkerPool()
        : _pool(*QThreadPool::globalInstance())
        , _threads(_pool.maxThreadCount())
    {
        _pool.setMaxThreadCount(1);
        _pool.start([this] { _busy.acquire(); });
    }
    ~BusyWorkerPool()
    {
        release();
        _pool.waitForDone();
        _pool.setMaxThreadCount(_threads);
    }
    BusyWorkerPool(const BusyWorkerPool &) = delete;
    BusyWorkerPool &operator=(const BusyWorkerPool &) = delete;

    void release()
    {
        if (!_released)
            _busy.release();
        _released = true;
    }

private:
    QThreadPool &_pool;
    int _threads;
    QSemaphore _busy;
    bool _released = false;
};
