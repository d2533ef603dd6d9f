#pragma once

#include "Services/ConcurrencyLimiter.h"
#include "Services/DecodeMemoryBudget.h"
#include "Platform/WorkingThreads.h"
#include "Services/ThumbnailDiskCache.h"
#include "Utilities/Cancellation.h"
#include "Utilities/ImageInput.h"

#include <QCache>
#include <QFuture>
#include <QImage>
#include <QMutex>
#include <QString>
#include <QThreadPool>

#include <chrono>
#include <functional>
#include <optional>

// Thumbnails for grid cells, rows, panels and folder tiles.
//
// Image files: memory cache (1000 entries and 192 MiB), then the disk cache
// (ThumbnailDiskCache: one version of each file kept, the one last read),
// then a bounded decode of the file written back to both.
// Decoding and disk reads are admitted `limit` at a time, oldest request
// first, and decodes also share a memory budget: one that would not fit
// beside the running ones waits for room. Files are told by content, and a
// file above the pixel ceiling or no image at all gets no thumbnail. Other files: the shared freedesktop thumbnail, a video frame or the
// MIME type's icon, kept in memory only.
//
// The blocking calls are meant for background threads; the *Async wrappers
// run them on the cache's own thread pool.
class ThumbnailCache {
public:
    static constexpr int kMemoryCacheLimit = 1000;
    static constexpr qint64 kMemoryCacheBytes = 192LL * 1024 * 1024;
    static constexpr int kDefaultLimit = 6;
    // Peak bytes the decodes in flight may hold together (as estimated from
    // their headers).
    static constexpr qint64 kDecodeBudgetBytes = 256LL * 1024 * 1024;
    static constexpr int kDiskFormatVersion = ThumbnailDiskCache::kFormatVersion;

    // The process-wide cache in the user's cache folder + "Lumvex/Thumbnails".
    static ThumbnailCache& shared();
    static QString defaultCacheDirectory();
    // At quit, when shared() was ever made: work not begun is dropped and
    // the work under way waited for while its threads work (each step told
    // to the quit's watchdog); a worker quiet for `quiet` (a read stuck on a
    // dead mount) is left to its thread. So no worker still decodes or
    // writes a thumbnail while the exit handlers tear the image plugins down.
    static constexpr std::chrono::milliseconds kQuitQuiet{1000};
    static void stopShared(std::chrono::milliseconds quiet = kQuitQuiet);
    // The same for this cache: true when no task is left running.
    bool stop(std::chrono::milliseconds quiet, const std::function<void()>& progressed = {});

    explicit ThumbnailCache(const QString& cacheDirectory, int limit = kDefaultLimit,
                            qint64 decodeBudgetBytes = kDecodeBudgetBytes, qint64 memoryBytes = kMemoryCacheBytes);
    ~ThumbnailCache();
    ThumbnailCache(const ThumbnailCache&) = delete;
    ThumbnailCache& operator=(const ThumbnailCache&) = delete;

    QString cacheDirectory() const { return m_disk.directory(); }
    ConcurrencyLimiter& limiter() { return m_limiter; }
    DecodeMemoryBudget& decodeBudget() { return m_decodeBudget; }

    // `modifiedAt` in seconds since 1970; when absent the file's own
    // modification time is used, and without one the disk cache is not read
    // (but still written). Nothing when the file cannot be decoded or the
    // token was cancelled by the time a slot was free. Once `giveUp` is
    // cancelled (the caller closing), a read of the file under way is no
    // longer waited for: it finishes on its own thread, if ever.
    std::optional<QImage> thumbnailFor(const QString& path, std::optional<double> modifiedAt, int maxPixelSize,
                                       const CancellationToken& token = CancellationToken::never(),
                                       const CancellationToken& giveUp = CancellationToken::never());
    // Memory hits resolve at once. Cancelling the future cancels the request
    // (it still takes its turn in the limiter); a cancelled future may hold no
    // result at all, so check resultCount().
    QFuture<std::optional<QImage>> thumbnailForAsync(const QString& path, std::optional<double> modifiedAt,
                                                     int maxPixelSize);

    // Lookups that never decode, for a picture to show while the real one
    // decodes. memoryOnly touches no file at all (nothing without
    // `modifiedAt`, which the key needs); safe on the main thread.
    std::optional<QImage> memoryOnly(const QString& path, std::optional<double> modifiedAt, int maxPixelSize) const;
    // Memory, then the disk cache (kept in memory when found there); never
    // waits for a slot. Reads a file: call it off the main thread, or use
    // the *Async form, which runs on a pool of its own.
    std::optional<QImage> cachedOnly(const QString& path, std::optional<double> modifiedAt, int maxPixelSize);
    QFuture<std::optional<QImage>> cachedOnlyAsync(const QString& path, std::optional<double> modifiedAt,
                                                   int maxPixelSize);

    // Never fails: a shared thumbnail, a video frame or an icon.
    QImage fileThumbnailFor(const QString& path, int maxPixelSize);
    // What fileThumbnailFor keeps in memory for `path`; touches no file.
    std::optional<QImage> fileMemoryOnly(const QString& path, int maxPixelSize) const;
    QFuture<QImage> fileThumbnailForAsync(const QString& path, int maxPixelSize);

    // Where other programs keep shared thumbnails (tests point it elsewhere).
    void setSharedThumbnailsRoot(const QString& root);

    // A video's frame for its file thumbnail: by default through FFmpeg. The
    // read runs on a thread of its own (DetachedCall) and is waited for at
    // most `budget`, so a clip on a dead mount gets its icon and holds no
    // thread of the cache; tests stand in a read that never returns.
    using FrameReader = std::function<std::optional<QImage>(const QString& path, int maxPixelSize)>;
    static constexpr std::chrono::milliseconds kFrameBudget{12000};
    void setFrameReader(FrameReader reader, std::chrono::milliseconds budget = kFrameBudget);

    // All that reads a picture's file for its thumbnail (open, header,
    // pixels) runs on threads of its own (DetachedCall), waited for at most
    // `budget` without a sign of progress: a picture on a dead mount gets no
    // thumbnail and holds neither a thread nor a slot of the cache, and the
    // other pictures of its folder are answered at once while it is stuck.
    // The opener tells a picture by content (tests stand in one that never
    // returns).
    using PictureOpener = std::function<std::optional<ImageInput>(const QString& path)>;
    static constexpr std::chrono::milliseconds kPictureBudget{12000};
    void setPictureOpener(PictureOpener opener, std::chrono::milliseconds budget = kPictureBudget);

    static QString cacheKey(const QString& path, int maxPixelSize, std::optional<double> modifiedAt);
    // Removes thumbnails written by an older disk format from `directory`
    // (nothing else: only names this cache makes); returns how many went.
    static int removeOutdatedFiles(const QString& directory);
    static std::optional<double> modificationDate(const QString& path);
    // Decode of the file itself, longer side at most `maxPixelSize`; stops
    // early once `isCancelled` answers true.
    static std::optional<QImage> generateThumbnail(const QString& path, int maxPixelSize,
                                                   const std::function<bool()>& isCancelled = {});

    // Where the disk cache keeps the thumbnail of `key`.
    QString diskFileFor(const QString& key) const;
    // For tests and benchmarks: forget what is in memory.
    void clearMemoryCache();
    int memoryCacheCount() const;
    // Bytes of the images held in memory.
    qint64 memoryCacheBytes() const;
    // No request being made: what was asked has been answered (the answers
    // may still be queued to their receivers).
    bool isIdle() const;

private:
    std::optional<QImage> thumbnailImpl(const QString& path, std::optional<double> modifiedAt, int maxPixelSize,
                                        const std::function<bool()>& isCancelled, const CancellationToken& giveUp);
    // `modifiedAt`: the file's time when it was opened for the decode.
    std::optional<QImage> readPicture(const QString& path, int maxPixelSize, const std::function<bool()>& isCancelled,
                                      const CancellationToken& giveUp, std::optional<double>& modifiedAt);
    std::optional<QImage> memoryImage(const QString& key) const;
    void storeInMemory(const QString& key, const QImage& image);
    QImage makeFileThumbnail(const QString& path, int maxPixelSize) const;

    ThumbnailDiskCache m_disk;
    mutable QMutex m_memoryMutex;
    // Cost in KiB, at least the share of one entry in kMemoryCacheLimit, so
    // the one cost limit bounds both the count and the bytes.
    QCache<QString, QImage> m_memoryCache;
    qint64 m_memoryEntryMinCost = 1;
    ConcurrencyLimiter m_limiter;
    DecodeMemoryBudget m_decodeBudget;
    mutable QMutex m_rootMutex;
    QString m_sharedThumbnailsRoot;
    FrameReader m_frameReader;
    std::chrono::milliseconds m_frameBudget = kFrameBudget;
    PictureOpener m_pictureOpener;
    std::chrono::milliseconds m_pictureBudget = kPictureBudget;
    // Image requests may block in the limiter, so their pool has threads to
    // spare; file thumbnails never queue behind them.
    QThreadPool m_imagePool;
    QThreadPool m_filePool;
    // Cached-only lookups: never behind a request that waits for a slot.
    QThreadPool m_lookupPool;
    // The pools' threads while they run a task (the quit follows their work).
    WorkingThreads m_working;
};
