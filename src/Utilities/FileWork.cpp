#include "Utilities/FileWork.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

// Workers are detached threads that share this state. One worker is active;
// a worker whose job was abandoned while running retires once the job ends,
// and a fresh one takes over the queue.
struct FileWork::Shared {
    std::mutex mutex;
    std::condition_variable wake;    // a job queued, or stopping
    std::condition_variable stopped; // the active worker has gone
    std::deque<std::shared_ptr<Job::State>> queue;
    quint64 activeWorker = 0; // 0: none
    quint64 lastWorker = 0;
    std::shared_ptr<Job::State> running; // the active worker's job
    // Every job not yet delivered: one that has ended may still have its
    // result on the way to the context's thread.
    std::vector<std::weak_ptr<Job::State>> undelivered;
    bool stopping = false;
    int inBody = 0; // jobs running, abandoned ones still ending alone included

    // Called with the mutex held.
    void startWorker(const std::shared_ptr<Shared>& self)
    {
        const quint64 id = ++lastWorker;
        activeWorker = id;
        running.reset();
        std::thread([self, id] { self->work(id); }).detach();
    }

    void work(quint64 id)
    {
        std::unique_lock lock(mutex);
        while (true) {
            wake.wait(lock, [&] { return activeWorker != id || stopping || !queue.empty(); });
            if (activeWorker != id || queue.empty())
                break;
            std::shared_ptr<Job::State> job = std::move(queue.front());
            queue.pop_front();
            std::function<void()> body = std::exchange(job->body, {});
            if (job->abandoned.load())
                continue; // its promise ends without a result
            running = job;
            ++inBody;
            lock.unlock();
            body(); // the promise inside reports the result
            body = {};
            lock.lock();
            --inBody;
            if (activeWorker != id)
                return; // retired while the job ran; another worker has the queue
            running.reset();
        }
        if (activeWorker == id) {
            activeWorker = 0;
            stopped.notify_all();
        }
    }
};

FileWork::FileWork()
    : m_shared(std::make_shared<Shared>())
{
}

FileWork::~FileWork()
{
    std::unique_lock lock(m_shared->mutex);
    m_shared->stopping = true;
    for (const auto& job : m_shared->queue) {
        job->abandoned.store(true);
        job->body = {}; // its promise ends without a result
    }
    m_shared->queue.clear();
    m_shared->wake.notify_all();
    m_shared->stopped.wait(lock, [&] { return m_shared->activeWorker == 0; });
}

void FileWork::enqueue(const std::shared_ptr<Job::State>& job)
{
    std::lock_guard lock(m_shared->mutex);
    // A delivered job's state goes with its callback.
    std::erase_if(m_shared->undelivered, [](const std::weak_ptr<Job::State>& j) { return j.expired(); });
    m_shared->undelivered.push_back(job);
    m_shared->queue.push_back(job);
    if (m_shared->activeWorker == 0)
        m_shared->startWorker(m_shared);
    m_shared->wake.notify_all();
}

void FileWork::abandonAll()
{
    std::unique_lock lock(m_shared->mutex);
    for (const auto& job : m_shared->queue) {
        job->abandoned.store(true);
        job->body = {};
    }
    m_shared->queue.clear();
    // Ended, its result queued for delivery but not yet handed over.
    for (const std::weak_ptr<Job::State>& weak : std::exchange(m_shared->undelivered, {})) {
        if (const std::shared_ptr<Job::State> job = weak.lock())
            job->abandoned.store(true);
    }
    const std::shared_ptr<Job::State> running = m_shared->running;
    lock.unlock();
    if (running)
        abandon(Job(running));
}

void FileWork::abandon(const Job& job)
{
    if (!job.m_state)
        return;
    std::lock_guard lock(m_shared->mutex);
    job.m_state->abandoned.store(true);
    if (m_shared->running != job.m_state)
        job.m_state->body = {}; // queued or done: it never runs
    if (m_shared->running == job.m_state && m_shared->activeWorker != 0) {
        // Retire the worker stuck in this job; the queue goes on without it.
        if (m_shared->queue.empty()) {
            m_shared->activeWorker = 0;
            m_shared->running.reset();
            m_shared->stopped.notify_all();
        } else {
            m_shared->startWorker(m_shared);
        }
        m_shared->wake.notify_all();
    }
}

bool FileWork::isIdle() const
{
    std::lock_guard lock(m_shared->mutex);
    return m_shared->queue.empty() && m_shared->inBody == 0;
}
