#pragma once

#include "Services/ViewerImage.h"
#include "Utilities/Cancellation.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QSize>
#include <QThreadPool>

#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// Decodes the pictures the viewer shows, on a pool of its own (two threads at
// normal priority), and keeps the recent ones.
//
// Lanes: the viewer's picture on screen, each side of the comparison, and
// the viewer's neighbours ahead of time. Each lane holds at most one
// request waiting and one decoding: a newer request replaces the waiting
// one of its lane only and stops the decode no longer wanted (libvips stops
// at its next check), so a held arrow never queues decodes and one side of
// the comparison never cancels the other. A neighbour decodes only while no
// picture for a screen lane waits for a thread.
//
// A request with a fit box (the canvas's size in device pixels) decodes in
// two stages: first a reduced picture that just covers the box (the
// libraries' shrink-on-load does most of the work), then, once asked for
// (requestFull), the full one for zooming in. Neighbours decode ahead at the
// fit box only, so a step skips the full decodes of what it passed.
//
// Pictures are kept under their file's version (path, modification time,
// size) within min(640 MB, RAM / 8); the one on screen and its neighbours are
// the last to go. A picture is only kept when the file still had that
// version after its decode.
//
// Each decode reads its file on a thread of its own (DetachedCall): one that
// shows no progress within the read budget (a file on a dead mount) is given
// up and its picture reported as unreadable (ETIMEDOUT), so it holds no
// thread of the pool, and shutdown() does not wait for it.
//
// Main thread only; answers arrive on it in a later turn.
class ViewerImageLoader : public QObject {
    Q_OBJECT
public:
    using Key = ViewerImageKey;
    // The lanes whose picture is on screen.
    enum class Lane { viewer, compareLeft, compareRight };
    static constexpr int kLaneCount = 3;
    using Image = std::shared_ptr<const ViewerImage>;
    // The picture, or null when the file cannot be shown (missing, empty,
    // truncated, corrupt, not an image, above the pixel ceiling).
    using Done = std::function<void(const Image& image)>;
    enum class Stage { fitted, full };

    static constexpr int kMaxPixelSize = 6000;
    static constexpr int kSmallestLevel = 512;
    static constexpr qint64 kMaxCacheBytes = 640LL * 1024 * 1024;
    static constexpr std::chrono::milliseconds kReadBudget{12000};
    // min(kMaxCacheBytes, physical memory / 8).
    static qint64 defaultCacheBytes();

    struct Options {
        int maxPixelSize = kMaxPixelSize;
        int smallestLevel = kSmallestLevel;
        qint64 cacheBytes = defaultCacheBytes();
        int threads = 2;
        // How long a decode that shows no progress is waited for.
        std::chrono::milliseconds readBudget = kReadBudget;
        // Called on the decode's thread before it reads the file (tests slow
        // it down, or hold it as a dead mount would, here).
        std::function<void(const Key& key, Stage stage)> beforeDecode;
    };

    explicit ViewerImageLoader(QObject* parent = nullptr);
    explicit ViewerImageLoader(Options options, QObject* parent = nullptr);
    ~ViewerImageLoader() override; // shutdown()

    const Options& options() const { return m_options; }

    // The picture of `key` when it is kept: memory only, for a paint in the
    // same turn. The full one, else a reduced one; with `fitBox`, a reduced
    // one only when it covers the box.
    Image cached(const Key& key) const;
    Image cached(const Key& key, QSize fitBox) const;

    // Why the last decode of `key` gave no picture: the system's error
    // number met reading the file (EACCES, ENOENT …), 0 when the file was
    // read but is no picture we can show. Known when `done` gets null.
    int failureError(const Key& key) const { return m_failures.value(key, 0); }

    // The picture on screen. `done` is called once, in a later turn (also
    // for a kept picture), unless a newer show(), close() or shutdown()
    // comes first or `context` is gone by then. With a non-empty `fitBox`
    // it is called with the reduced picture first when there is one, and
    // again with the full one after requestFull().
    void show(const Key& key, QObject* context, Done done, QSize fitBox = {})
    {
        show(Lane::viewer, key, context, std::move(done), fitBox);
    }
    void show(Lane lane, const Key& key, QObject* context, Done done, QSize fitBox = {});
    // The lane's reduced picture is not enough (a zoom, a wait on it): its
    // full decode goes ahead of the neighbours'.
    void requestFull(Lane lane = Lane::viewer);
    // The lane's picture left the screen: its request is dropped, its
    // decode stops unless another lane wants it, and its picture may go.
    void closeLane(Lane lane);
    // The neighbours to decode ahead, the stepping direction first; replaces
    // the list before. Decodes no longer wanted stop.
    // With a fit box they decode reduced to it.
    void prefetch(const QList<Key>& keys, QSize fitBox = {});
    // The list prefetch() takes: the neighbour in the stepping direction
    // (`direction` < 0: the previous one) first.
    static QList<Key> neighbours(const std::optional<Key>& previous, const std::optional<Key>& next,
                                 int direction);
    // The longer side of a picture of `size` (orientation applied) fitted
    // into `box`; `size`'s own longer side when it fits as it is.
    static int fittedLongSide(QSizeF size, QSize box);
    // The viewer closed: what waits in its lanes is dropped, decodes stop,
    // and only the pictures shown last (the viewer's and the comparison's)
    // stay kept.
    void close();
    // Forgets every picture of `path` and drops its running decodes: the
    // file was exchanged on disk (an edit saved in place, undone, redone).
    void evict(const QString& path);
    // Stops every decode and waits for the pool. Nothing runs or arrives
    // afterwards; later requests are ignored.
    void shutdown();
    bool isShutDown() const { return m_shutDown; }

    // For tests and benchmarks.
    int cachedCount() const { return int(m_cache.size()); }
    qint64 cachedBytes() const { return m_cachedBytes; }
    // Decodes on the pool, stopped ones that have not returned included.
    int runningDecodes() const { return int(m_running.size()); }
    int decodesStarted() const { return m_decodesStarted; }
    int fullDecodesStarted() const { return m_fullDecodesStarted; }

private:
    struct Job {
        Key key;
        Stage stage = Stage::full;
        QSize box;
        CancellationToken token;
        bool discarded = false; // evicted: its picture is neither kept nor handed over
    };
    struct Decoded {
        Image image;
        bool keep = false; // the file had the key's version before and after
        int error = 0;     // no image: why the file could not be read (0: its content)
    };
    struct Wish {
        Key key;
        quint64 serial = 0;
        QPointer<QObject> context;
        Done done;
        bool hasContext = false;
        QSize box;                // empty: the full picture only
        bool fittedDelivered = false;
        bool fullWanted = false;
        bool needsFitted() const { return !box.isEmpty() && !fittedDelivered; }
        bool needsFull() const { return box.isEmpty() || fullWanted; }
    };
    struct Entry {
        Image full;
        Image fitted;
        mutable quint64 lastUse = 0;
        qint64 bytes() const;
    };

    static Decoded decode(const Key& key, QSize box, const Options& options, const CancellationToken& token,
                          const std::function<void()>& progressed);
    void schedulePump();
    void pump();
    void start(const Key& key, Stage stage, QSize box);
    void finished(const std::shared_ptr<Job>& job, const Decoded& decoded);
    // Hands `image` to the lane; the request stays open only for a reduced
    // picture whose full one may still be asked for.
    void deliver(Lane lane, const Image& image);
    bool isCurrent(const Key& key) const;
    bool isDecoding(const Key& key, Stage stage) const;
    bool isWanted(const Key& key, Stage stage) const;
    void keep(const Image& image);
    void trimCache();
    void removeEntry(const Key& key);

    Options m_options;
    QThreadPool m_pool;
    // Cancelled by shutdown(): ends the waits for decodes that do not return.
    CancellationToken m_stopping;
    std::vector<std::shared_ptr<Job>> m_running;
    std::array<std::optional<Wish>, kLaneCount> m_shown;  // each lane's picture, not answered yet
    std::array<std::optional<Key>, kLaneCount> m_current; // each lane's picture, answered or not
    QList<Key> m_prefetch;
    QSize m_prefetchBox;
    QSet<Key> m_tried;              // neighbours decoded without being kept
    QHash<Key, int> m_failures;     // why the last decode of a key failed
    quint64 m_serial = 0;
    QHash<Key, Entry> m_cache;
    mutable quint64 m_useClock = 0;
    qint64 m_cachedBytes = 0;
    int m_decodesStarted = 0;
    int m_fullDecodesStarted = 0;
    bool m_pumpQueued = false;
    bool m_shutDown = false;
};
