/*
 * Reads the poster of one clip at a time in a background pool, and keeps only the latest clip's
 * result. show() makes a Read the current one and queues a task; the task stores its poster in
 * that Read, after which ready() is emitted or waitFor() returns. The mutex in Shared guards the
 * current Read and its result. Replacing or leaving a clip cancels its token, and a task whose
 * Read is no longer current drops what it has.
 */
#include "Services/VideoPosterQueue.h"

#include "Services/VideoFrameGrabber.h"
#include "Utilities/Async.h"
#include "Utilities/DetachedCall.h"

#include <QFileInfo>
#include <QThreadPool>
#include <QtConcurrent/qtconcurrenttask.h>

#include <condition_variable>
#include <mutex>

// One request. The path, side and token are set before the task is queued; finished and poster are
// written by the task under the mutex, and poster counts only once finished is true.
struct VideoPosterQueue::Read {
    QString path;
    int side = 0;
    CancellationToken token;
    bool finished = false;
    Poster poster;
};

// Held by shared_ptr in the queue and in each task, so a task still running after the queue is
// destroyed has a valid mutex to lock.
struct VideoPosterQueue::Shared {
    std::mutex mutex;
    std::condition_variable finished;
    // The read of the clip shown; null when none is.
    std::shared_ptr<Read> current;
};

namespace {

// Apart from the global pool, whose threads the rest of the application
// needs; never destroyed, so quitting does not wait for a read.
QThreadPool* posterPool()
{
    static QThreadPool* pool = [] {
        auto* made = new QThreadPool;
        made->setMaxThreadCount(2);
        return made;
    }();
    return pool;
}

} // namespace

VideoPosterQueue::VideoPosterQueue(QThreadPool* pool, Reader reader, QObject* parent,
                                   std::chrono::milliseconds budget)
    : QObject(parent)
    , m_shared(std::make_shared<Shared>())
    , m_pool(pool ? pool : posterPool())
    , m_reader(std::move(reader))
    , m_budget(budget)
{
    if (!m_reader) {
        m_reader = [](const QString& path, int side, const CancellationToken& token) {
            Poster poster;
            // Time 0 means the first frame, without a seek. A failed read leaves a null image.
            poster.frame = VideoFrameGrabber::frameAt(path, 0, side, &poster.duration, token).value_or(QImage());
            return poster;
        };
    }
}

VideoPosterQueue::~VideoPosterQueue()
{
    // Clearing the current Read as well as cancelling it keeps a running task from publishing.
    const std::lock_guard lock(m_shared->mutex);
    if (m_shared->current)
        m_shared->current->token.cancel();
    m_shared->current.reset();
}

VideoPosterQueue& VideoPosterQueue::shared()
{
    static VideoPosterQueue* queue = new VideoPosterQueue;
    return *queue;
}

void VideoPosterQueue::leave(const QString& path)
{
    // Does nothing for a path that is not current, so a late leave() for the previous clip cannot
    // cancel the new one.
    const std::lock_guard lock(m_shared->mutex);
    if (!m_shared->current || m_shared->current->path != path)
        return;
    m_shared->current->token.cancel();
    m_shared->current.reset();
}

std::optional<VideoPosterQueue::Poster> VideoPosterQueue::show(const QString& path, int side)
{
    std::shared_ptr<Read> read;
    {
        const std::lock_guard lock(m_shared->mutex);
        const std::shared_ptr<Read>& current = m_shared->current;
        // The same clip again starts no second read, whatever side is asked: a finished poster is
        // returned at once, and a running read will still announce its own.
        if (current && current->path == path) {
            if (current->finished)
                return current->poster;
            return std::nullopt;
        }
        // The reference still names the old Read here; it must be cancelled before the assignment
        // below replaces it.
        if (current)
            current->token.cancel();
        read = std::make_shared<Read>();
        read->path = path;
        read->side = side;
        m_shared->current = read;
    }
    // Newest first: each read outranks those asked before it, and the
    // thumbnails waiting in the same pool.
    QFuture<void> future = QtConcurrent::task([shared = m_shared, read, reader = m_reader, budget = m_budget] {
                                              {
                                                  const std::lock_guard lock(shared->mutex);
                                                  // Compares the Read itself, not its path: a clip
                                                  // left and shown again has a new Read, which the old
                                                  // task must not fill.
                                                  if (shared->current != read)
                                                      return; // left before it started
                                              }
                                              // Runs without the mutex, so show() and leave() do
                                              // not wait for file access. If the call yields no
                                              // value, the poster gets a null image, duration 0
                                              // and its last field set to true.
                                              Poster poster =
                                                  DetachedCall::run<Poster>(
                                                      [reader, read] { return reader(read->path, read->side, read->token); },
                                                      budget, read->token, QFileInfo(read->path).absolutePath())
                                                      .value_or(Poster{QImage(), 0, true});
                                              // The clip may have changed during the read, hence
                                              // the second check.
                                              const std::lock_guard lock(shared->mutex);
                                              if (shared->current != read)
                                                  return;
                                              read->poster = std::move(poster);
                                              read->finished = true;
                                              shared->finished.notify_all();
                                          })
                               .onThreadPool(*m_pool)
                               .withPriority(++m_priority)
                               .spawn();
    Async::whenReady(this, future, [this, read] {
        std::optional<Poster> poster;
        {
            const std::lock_guard lock(m_shared->mutex);
            // Checked once more, because another show() or leave() may come between the task's end
            // and this call.
            if (m_shared->current == read && read->finished)
                poster = read->poster;
        }
        // Emitted with the mutex released: a slot that calls show() or leave() locks it again, and
        // std::mutex is not recursive.
        if (poster)
            Q_EMIT ready(read->path, *poster);
    });
    return std::nullopt;
}

bool VideoPosterQueue::waitFor(const QString& path, std::chrono::milliseconds timeout)
{
    std::unique_lock lock(m_shared->mutex);
    // Returns false at once when the path is not the current clip. The condition after the wait is
    // tested under the same lock, so true means that a show() for this path right now would return
    // the poster.
    return m_shared->finished.wait_for(lock, timeout, [&] {
        const std::shared_ptr<Read>& current = m_shared->current;
        return !current || current->path != path || current->finished;
    }) && m_shared->current && m_shared->current->path == path && m_shared->current->finished;
}
