#include "Views/Viewer/DriverLoadWatch.h"

#include <QThreadPool>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

DriverLoadWatch& DriverLoadWatch::shared()
{
    static auto* watch = new DriverLoadWatch;
    return *watch;
}

void DriverLoadWatch::starting()
{
    if (m_loading++ > 0)
        return;
    QThreadPool* pool = QThreadPool::globalInstance();
    m_expiry = pool->expiryTimeout();
    pool->setExpiryTimeout(-1);
    // Each task holds its thread until all have started (or a moment has
    // passed, when busy threads keep some queued): every start here that
    // finds no idle thread makes one, before the load begins.
    struct Gate {
        std::mutex mutex;
        std::condition_variable all;
        int arrived = 0;
    };
    const int threads = pool->maxThreadCount();
    auto gate = std::make_shared<Gate>();
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    for (int i = 0; i < threads; ++i) {
        pool->start([gate, threads, until] {
            std::unique_lock lock(gate->mutex);
        if (++gate->arrived == threads)
                gate->all.notify_all();
            gate->all.wait_until(lock, until, [&] { return gate->arrived == threads; });
        });
    }
}

void DriverLoadWatch::ended()
{
    if (m_loading > 0 && --m_loading == 0)
        QThreadPool::globalInstance()->setExpiryTimeout(m_expiry);
}

void DriverLoadWatch::givenUp()
{
    ++m_held;
}

void DriverLoadWatch::returned()
{
    if (m_held > 0 && --m_held == 0)
        Q_EMIT freed();
}
