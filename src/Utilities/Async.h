#pragma once

#include <QFutureWatcher>
#include <QObject>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <type_traits>
#include <utility>

// Runs `work` on a pool thread and hands its result to `done` on the thread of
// `context`, always in a later turn of its event loop (never inside the call
// that started it). Nothing is delivered once `context` is gone.
namespace Async {

template <typename Work, typename Done>
void run(QObject* context, QThreadPool* pool, Work work, Done done)
{
    using Result = std::invoke_result_t<Work>;
    auto* watcher = new QFutureWatcher<Result>(context);
    QObject::connect(watcher, &QFutureWatcherBase::finished, context,
                     [watcher, done = std::move(done)]() mutable {
                         watcher->deleteLater();
                         if constexpr (std::is_void_v<Result>)
                             done();
                         else
                             done(watcher->result());
                     });
    watcher->setFuture(QtConcurrent::run(pool, std::move(work)));
}

template <typename Work, typename Done>
void run(QObject* context, Work work, Done done)
{
    run(context, QThreadPool::globalInstance(), std::move(work), std::move(done));
}

// Hands the result of `future` to `done` the same way; nothing when the
// future ends without a result (its promise was dropped).
template <typename Result, typename Done>
void whenReady(QObject* context, QFuture<Result> future, Done done)
{
    auto* watcher = new QFutureWatcher<Result>(context);
    QObject::connect(watcher, &QFutureWatcherBase::finished, context,
                     [watcher, done = std::move(done)]() mutable {
                         watcher->deleteLater();
                         if constexpr (std::is_void_v<Result>) {
                             if (!watcher->isCanceled())
                                 done();
                         } else if (watcher->future().resultCount() > 0) {
                             done(watcher->result());
                         }
                     });
    watcher->setFuture(std::move(future));
}

} // namespace Async
