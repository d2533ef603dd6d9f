#pragma once

#include "Utilities/Cancellation.h"
#include "Utilities/FileWork.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class QThreadPool;
class QTimer;

// The newest photos of a folder and how many it holds, for the Clay folder
// cells. Bookkeeping runs on the main thread; every touch of the file system
// runs off it. A job waits 300 ms (a cell scrolled past costs nothing), then
// asks on its own file queue whether the folder lies on a local volume and
// when it last changed, then lists it on a pool of two, FIFO. Finished
// previews are kept by folder path with the folder's date: a hit answers at
// once and checks the date off the main thread, calling back again only when
// the folder changed. A cancelled job hands its slot back without listing;
// a listing under way stops at its token.
class ClayFolderPreviews : public QObject {
    Q_OBJECT
public:
    struct Preview {
        QList<QImage> images;                // newest first, at most three
        std::optional<qsizetype> imageCount; // absent: a network folder left unread
        qint64 bytes() const;
    };
    // Names one request; 0 is never given out.
    using Token = quint64;
    using Callback = std::function<void(const Preview&)>;

    // What tests and benchmarks replace. Each empty member takes the real one.
    struct Hooks {
        // Runs on the load pool.
        std::function<std::optional<QImage>(const QString& path, double modifiedAt, int maxPixelSize,
                                            const CancellationToken& token)>
            thumbnail;
        // Runs on the file queue; absent counts local.
        std::function<std::optional<bool>(const QString& folder)> isLocal;
        // Read on the main thread when a job is about to read the folder.
        std::function<bool()> allowsNetwork;
        int waitMilliseconds = 300;
    };

    static constexpr int countLimit = 400;
    static constexpr qint64 byteLimit = 48LL * 1024 * 1024;
    static constexpr int loadThreads = 2;
    static constexpr int thumbnailPixels = 192;
    static constexpr int quitWaitMilliseconds = 1000;

    // The process's one service; made on first use, never destroyed.
    static ClayFolderPreviews& shared();

    ClayFolderPreviews();
    explicit ClayFolderPreviews(Hooks hooks, QObject* parent = nullptr);
    ~ClayFolderPreviews() override;

    // Calls `onResult` on the main thread with the folder's preview: at once,
    // before returning, when one is cached (and again later only when the
    // folder changed meanwhile), else once the job finishes. Never after the
    // request, or its job, was cancelled.
    Token request(const QString& folder, Callback onResult);
    // Forgets one request; its job stops when no request is left.
    void cancel(Token token, const QString& folder);
    // Stops every job except those of `folder`'s direct subfolders; with no
    // folder every job. The cache stays.
    void cancelRequests(const std::optional<QString>& notIn);
    // The network setting changed: empties the cache, stops every job and
    // posts LumvexClayFolderPreviewsDidReset once. Locality answers stay.
    void reset();
    // At quit: stops every job and waits a bounded time for the loads.
    void shutdown();

    void setAllowsNetwork(std::function<bool()> allowsNetwork);

    int jobCount() const { return int(m_jobs.size()); }
    // No job waiting on its timer, probing or listing: what was asked has
    // been answered or given up (answers may still be queued).
    bool isIdle() const;
    int cachedCount() const { return int(m_cache.size()); }
    qint64 cachedBytes() const { return m_cachedBytes; }
    bool isCached(const QString& folder) const;
    // Folders listed so far (started listings, cancelled or not).
    int listings() const { return m_listings->load(); }
    // Whether a locality answer is remembered for `parent`.
    std::optional<bool> rememberedLocality(const QString& parent) const;

    // The preview of `folder`: its image files (hidden ones, folders and
    // other files left out), newest first, equal dates in name order,
    // thumbnails of the first three. Nothing once `token` is cancelled.
    static std::optional<Preview> load(const QString& folder, const CancellationToken& token,
                                       const Hooks& hooks);
    static std::optional<double> modificationDate(const QString& folder);
    static QString key(const QString& folder);
    static QString parentOf(const QString& folder);

private:
    struct Job;
    struct Entry {
        Preview preview;
        std::optional<double> date;
        bool network = false; // left unread: nothing to check
        qint64 bytes = 0;
        quint64 lastUse = 0;
    };
    struct Probe {
        std::optional<bool> local; // asked this time
        std::optional<double> date;
        bool read = false;
    };

    Job& startJob(const QString& key, bool revalidate, std::optional<double> knownDate);
    void probe(const QString& key, quint64 jobId);
    void probed(const QString& key, quint64 jobId, const Probe& probe);
    void finish(const QString& key, const Preview& preview, std::optional<double> date, bool network);
    void cancelJob(Job& job);
    void store(const QString& key, Entry entry);

    Hooks m_hooks;
    QHash<QString, std::shared_ptr<Job>> m_jobs;
    QHash<Token, QString> m_tokenKeys;
    QHash<QString, Entry> m_cache;
    qint64 m_cachedBytes = 0;
    quint64 m_useClock = 0;
    QHash<QString, bool> m_localVolumes;
    Token m_lastToken = 0;
    quint64 m_lastJob = 0;
    FileWork m_files;
    std::unique_ptr<QThreadPool> m_pool;
    std::shared_ptr<std::atomic_int> m_listings;
};
