#pragma once

#include "Utilities/Async.h"

#include <QFuture>
#include <QObject>
#include <QPromise>

#include <atomic>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

// A queue of file-system jobs that run one after another off the main
// thread. Each job is a plain function returning a value; the value reaches
// `done` on the thread of `context` in a later turn of its event loop, unless
// the job was abandoned meanwhile or `context` is gone.
class FileWork {
public:
    // One queued job; abandoning it drops its result.
    class Job {
    public:
        Job() = default;
        bool isValid() const { return bool(m_state); }

    private:
        friend class FileWork;
        struct State {
            std::function<void()> body;
            std::atomic_bool abandoned {false};
        };
        explicit Job(std::shared_ptr<State> state) : m_state(std::move(state)) {}
        std::shared_ptr<State> m_state;
    };

    FileWork();
    // Queued jobs never run; the running one is waited for unless it was
    // abandoned (a stat on a dead mount must not hold up quitting).
    ~FileWork();
    FileWork(const FileWork&) = delete;
    FileWork& operator=(const FileWork&) = delete;

    template <typename Work, typename Done>
    Job run(QObject* context, Work work, Done done)
    {
        using Result = std::invoke_result_t<Work>;
        auto promise = std::make_shared<QPromise<Result>>();
        promise->start();
        auto state = std::make_shared<Job::State>();
        state->body = [promise, work = std::move(work)]() mutable {
            if constexpr (std::is_void_v<Result>)
                work();
            else
                promise->addResult(work());
            promise->finish();
        };
        Async::whenReady(context, promise->future(),
                         [state, done = std::move(done)](auto&&... result) mutable {
                             if (!state->abandoned.load())
                                 done(std::forward<decltype(result)>(result)...);
                         });
        enqueue(state);
        return Job(std::move(state));
    }

    // Drops the job's result. A job that has not started never runs; one that
    // is running no longer holds up the jobs queued after it: they go on on
    // another thread and the stuck one is left to end alone.
    void abandon(const Job& job);
    // Abandons every job queued, running, or ended with its result not yet
    // delivered: what they would report is stale.
    void abandonAll();
    // Nothing queued and nothing running, abandoned jobs still ending alone
    // included.
    bool isIdle() const;

private:
    struct Shared;
    void enqueue(const std::shared_ptr<Job::State>& job);
    std::shared_ptr<Shared> m_shared;
};
