#pragma once

#include "Utilities/Cancellation.h"

#include <QImage>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QThreadPool;

// Reads the poster (first frame and length) of the clip on screen, on a
// small pool of its own, newest first. Only the clip shown now is read: a
// read asked for a clip since left is dropped before it starts, cancelled if
// it runs, and its result ignored if it ends anyway. Each read runs on a
// thread of its own (DetachedCall): one that does not answer within the
// budget (a dead mount) is given up, its poster reported as timed out, and it
// holds no pool thread. Main thread only, but for the reads themselves.
class VideoPosterQueue : public QObject {
    Q_OBJECT
public:
    struct Poster {
        QImage frame; // null when the file gave none
        double duration = 0;
        bool timedOut = false; // the read did not answer within the budget
    };
    static constexpr std::chrono::milliseconds kBudget{12000};
    // Reads one poster on a pool thread, longer side at most `side`;
    // `token` is cancelled once the clip is no longer wanted.
    using Reader = std::function<Poster(const QString& path, int side, const CancellationToken& token)>;

    // Without a pool, the queue's own; without a reader, the file's first
    // frame through FFmpeg. `budget`: how long a read is waited for.
    explicit VideoPosterQueue(QThreadPool* pool = nullptr, Reader reader = {}, QObject* parent = nullptr,
                              std::chrono::milliseconds budget = kBudget);
    ~VideoPosterQueue() override;

    // The application's queue.
    static VideoPosterQueue& shared();

    // `path` is the clip on screen now. Returns its poster when it has been
    // read already; else a read starts unless one is under way, and `ready`
    // follows when it ends.
    std::optional<Poster> show(const QString& path, int side);
    // `path` is no longer on screen: its read is withdrawn, unless another
    // clip has been shown since.
    void leave(const QString& path);
    // Blocks the calling thread until the poster of `path`, the clip shown,
    // has been read, at most `timeout`; true when it has (show() gives it).
    bool waitFor(const QString& path, std::chrono::milliseconds timeout);

Q_SIGNALS:
    // The poster of the clip still shown has been read.
    void ready(const QString& path, const VideoPosterQueue::Poster& poster);

private:
    struct Shared;
    struct Read;
    std::shared_ptr<Shared> m_shared;
    QThreadPool* m_pool = nullptr;
    Reader m_reader;
    std::chrono::milliseconds m_budget;
    int m_priority = 0;
};

Q_DECLARE_METATYPE(VideoPosterQueue::Poster)
