/*
 * Supplies folder previews, made of up to three newest images and the image count, from a cache or
 * by reading the folder. A request is answered from the cache at once if it can be; then a job
 * waits on a timer, probes the volume and the folder's date through m_files, and lists the folder
 * in m_pool if the date moved or nothing was cached. finish stores the result and calls the
 * waiters. Requests for one folder share a job. Background results are matched by key and job id,
 * because the job may have been cancelled or replaced meanwhile.
 */
#include "App/Theme/ClayFolderPreviews.h"

#include "App/AppNotifications.h"
#include "App/SettingsManager.h"
#include "Platform/VolumeInfo.h"
#include "Services/FolderScanner.h"
#include "Services/ThumbnailCache.h"
#include "Utilities/Async.h"

#include <QDir>
#include <QFileInfo>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <sys/stat.h>

// The pending work for one folder key. The timer is set only until the probe starts, and the probe
// handle is valid only until its result is in, so cancelJob can tell what there is to stop.
struct ClayFolderPreviews::Job {
    // Tells this job from a later one for the same folder, so a late result is not taken for the
    // new job's.
    quint64 id = 0;
    QString folder;
    QString parent;
    QHash<Token, Callback> waiters;
    QTimer* timer = nullptr;
    FileWork::Job probe;
    CancellationToken cancelled;
    // Started by a hit: reports only when the folder's date moved.
    bool revalidate = false;
    std::optional<double> knownDate;
};

qint64 ClayFolderPreviews::Preview::bytes() const
{
    qint64 total = 0;
    for (const QImage& image : images)
        total += image.sizeInBytes();
    return total;
}

ClayFolderPreviews& ClayFolderPreviews::shared()
{
    // Never deleted, so its destructor does not run at exit; stopping its work takes an explicit
    // shutdown().
    static ClayFolderPreviews* const instance = new ClayFolderPreviews();
    return *instance;
}

ClayFolderPreviews::ClayFolderPreviews()
    : ClayFolderPreviews(Hooks{})
{
}

ClayFolderPreviews::ClayFolderPreviews(Hooks hooks, QObject* parent)
    : QObject(parent)
    , m_hooks(std::move(hooks))
    , m_pool(std::make_unique<QThreadPool>())
    , m_listings(std::make_shared<std::atomic_int>(0))
{
    m_pool->setMaxThreadCount(loadThreads);
    // Hooks left empty fall back to the real services, so a caller can replace just the ones it
    // needs.
    if (!m_hooks.thumbnail) {
        m_hooks.thumbnail = [](const QString& path, double modifiedAt, int pixels, const CancellationToken& token) {
            return ThumbnailCache::shared().thumbnailFor(path, modifiedAt, pixels, token);
        };
    }
    if (!m_hooks.isLocal)
        m_hooks.isLocal = [](const QString& folder) { return VolumeInfo::isLocal(folder); };
    if (!m_hooks.allowsNetwork)
        m_hooks.allowsNetwork = [] { return SettingsManager::shared().clayFolderPreviewOnNetwork(); };
    connect(&AppNotifications::instance(), &AppNotifications::clayFolderPreviewSettingDidChange, this,
            [this] { reset(); });
}

ClayFolderPreviews::~ClayFolderPreviews()
{
    // A stuck pool was left behind there; this one is idle.
    shutdown();
}

void ClayFolderPreviews::setAllowsNetwork(std::function<bool()> allowsNetwork)
{
    // Takes effect at the next probe. Answers already cached stay until reset() or eviction,
    // including the empty ones for network folders.
    m_hooks.allowsNetwork = std::move(allowsNetwork);
}

QString ClayFolderPreviews::key(const QString& folder)
{
    // "/a/b/" and "/a//b" share the key "/a/b". This is done on the text, so links are not
    // resolved.
    return QDir::cleanPath(folder);
}

QString ClayFolderPreviews::parentOf(const QString& folder)
{
    // The key is taken first because a trailing slash would otherwise make "/a/b/" its own parent.
    return QDir::cleanPath(QFileInfo(key(folder)).path());
}

bool ClayFolderPreviews::isCached(const QString& folder) const
{
    return m_cache.contains(key(folder));
}

std::optional<bool> ClayFolderPreviews::rememberedLocality(const QString& parent) const
{
    const auto it = m_localVolumes.constFind(key(parent));
    if (it == m_localVolumes.cend())
        return std::nullopt;
    return *it;
}

// On a hit the callback runs before this returns, so the caller does not have the token yet. It
// may run a second time later, if the folder's date turns out to have moved.
ClayFolderPreviews::Token ClayFolderPreviews::request(const QString& folder, Callback onResult)
{
    const Token token = ++m_lastToken;
    const QString k = key(folder);
    std::optional<double> knownDate;
    bool hit = false;
    if (auto it = m_cache.find(k); it != m_cache.end()) {
        it->lastUse = ++m_useClock;
        // A copy, because the callback may request or reset and so change the cache under the
        // iterator.
        const Entry entry = *it;
        hit = true;
        onResult(entry.preview);
        // Nothing was read there: there is no date to check.
        if (entry.network)
            return token;
        knownDate = entry.date;
    }
    // Looked up after the callback, which may itself have started or cancelled jobs. A job joined
    // here keeps its running timer and the date it was started with.
    auto it = m_jobs.find(k);
    Job& job = it != m_jobs.end() ? **it : startJob(k, hit, knownDate);
    job.waiters.insert(token, std::move(onResult));
    m_tokenKeys.insert(token, k);
    return token;
}

ClayFolderPreviews::Job& ClayFolderPreviews::startJob(const QString& key, bool revalidate,
                                                       std::optional<double> knownDate)
{
    auto job = std::make_shared<Job>();
    job->id = ++m_lastJob;
    job->folder = key;
    job->parent = parentOf(key);
    job->revalidate = revalidate;
    job->knownDate = knownDate;
    job->timer = new QTimer(this);
    job->timer->setSingleShot(true);
    const quint64 id = job->id;
    // Captures the key and id, not the job, so a timeout after cancelling finds nothing to act on.
    connect(job->timer, &QTimer::timeout, this, [this, key, id] { probe(key, id); });
    // Nothing is read until this wait is over, so a request cancelled within it costs no disk
    // access.
    job->timer->start(m_hooks.waitMilliseconds);
    m_jobs.insert(key, job);
    // The map holds shared pointers, so the reference stays good when the map grows.
    return *job;
}

bool ClayFolderPreviews::isIdle() const
{
    // A timer handed to deleteLater is still a child for a while, hence the test for active ones.
    const QList<QTimer*> timers = findChildren<QTimer*>(Qt::FindDirectChildrenOnly);
    return std::none_of(timers.cbegin(), timers.cend(), [](const QTimer* t) { return t->isActive(); })
           && m_files.isIdle() && m_pool->activeThreadCount() == 0;
}

void ClayFolderPreviews::probe(const QString& key, quint64 jobId)
{
    const auto it = m_jobs.constFind(key);
    if (it == m_jobs.cend() || (*it)->id != jobId)
        return;
    Job& job = **it;
    // This runs inside the timer's own signal, where deleting it directly would be unsafe.
    job.timer->deleteLater();
    job.timer = nullptr;
    // What the probe needs is read here and copied, so the background work does not touch this
    // object's members.
    const std::optional<bool> remembered = rememberedLocality(job.parent);
    const bool allowsNetwork = m_hooks.allowsNetwork();
    const auto isLocal = m_hooks.isLocal;
    const QString folder = job.folder;
    const QString parent = job.parent;
    // A hung mount holds this queue, never the window; cancelling abandons it.
    job.probe = m_files.run(
        this,
        [remembered, allowsNetwork, isLocal, folder, parent] {
            Probe p;
            bool local = true;
            if (remembered) {
                local = *remembered;
            } else {
                // Set only when the volume was asked just now, which tells probed() to remember
                // the answer. An unknown volume counts as local.
                p.local = isLocal(parent).value_or(true);
                local = *p.local;
            }
            // With a network volume and the setting off, read stays false and the folder itself is
            // not touched.
            if (local || allowsNetwork) {
                p.read = true;
                p.date = modificationDate(folder);
            }
            return p;
        },
        [this, key, jobId](const Probe& p) { probed(key, jobId, p); });
}

void ClayFolderPreviews::probed(const QString& key, quint64 jobId, const Probe& p)
{
    const auto it = m_jobs.constFind(key);
    if (it == m_jobs.cend() || (*it)->id != jobId)
        return;
    // Keeps the job alive after it is taken out of the map below.
    std::shared_ptr<Job> job = *it;
    job->probe = {};
    if (p.local)
        m_localVolumes.insert(job->parent, *p.local);
    if (!p.read) {
        qInfo().noquote() << QStringLiteral("Lumvex folder preview: %1 is on a network volume, not read as set").arg(job->folder);
        // Caches an empty preview marked as network. Later requests get it at once and start no
        // job.
        finish(key, Preview{}, std::nullopt, true);
        return;
    }
    // Equal dates mean no second callback; two failed reads count as equal too. The cache is
    // checked because the entry may have been evicted since the hit, and a waiter that joined
    // after that has had no answer yet.
    if (job->revalidate && p.date == job->knownDate && m_cache.contains(key)) {
        // Unchanged: the answer given stands.
        for (auto w = job->waiters.cbegin(); w != job->waiters.cend(); ++w)
            m_tokenKeys.remove(w.key());
        m_jobs.remove(key);
        return;
    }
    const CancellationToken token = job->cancelled;
    const Hooks hooks = m_hooks;
    const QString folder = job->folder;
    // Shared ownership keeps the counter valid for a listing that outlives this object.
    const std::shared_ptr<std::atomic_int> listings = m_listings;
    // The date was read before the listing. If the folder changes while it is listed, the older
    // date is stored and the next request sees a difference and reads again.
    const std::optional<double> date = p.date;
    Async::run(
        this, m_pool.get(),
        [token, hooks, folder, listings]() -> std::optional<Preview> {
            // Cancelled while waiting for a slot: hand it back unlisted.
            if (token.isCancelled())
                return std::nullopt;
            listings->fetch_add(1);
            return load(folder, token, hooks);
        },
        [this, key, jobId, date](const std::optional<Preview>& preview) {
            const auto found = m_jobs.constFind(key);
            // No preview means the load was cancelled, so a partial result is never cached.
            if (!preview || found == m_jobs.cend() || (*found)->id != jobId || (*found)->cancelled.isCancelled())
                return;
            finish(key, *preview, date, false);
        });
}

void ClayFolderPreviews::finish(const QString& key, const Preview& preview, std::optional<double> date, bool network)
{
    Entry entry;
    entry.preview = preview;
    entry.date = date;
    entry.network = network;
    entry.bytes = preview.bytes();
    store(key, std::move(entry));
    // The job leaves the map and its tokens are forgotten before the callbacks run, so a callback
    // can request or cancel without changing the list being walked.
    const std::shared_ptr<Job> job = m_jobs.take(key);
    if (!job)
        return;
    for (auto w = job->waiters.cbegin(); w != job->waiters.cend(); ++w)
        m_tokenKeys.remove(w.key());
    for (const Callback& callback : std::as_const(job->waiters))
        callback(preview);
}

void ClayFolderPreviews::store(const QString& key, Entry entry)
{
    if (auto old = m_cache.find(key); old != m_cache.end()) {
        // Without this, replacing an entry would count its folder twice in the total.
        m_cachedBytes -= old->bytes;
        m_cache.erase(old);
    }
    entry.lastUse = ++m_useClock;
    m_cachedBytes += entry.bytes;
    m_cache.insert(key, std::move(entry));
    // Least recently used first; the entry just stored stays.
    while (m_cache.size() > 1 && (m_cache.size() > countLimit || m_cachedBytes > byteLimit)) {
        // Searches the whole cache for each eviction. With more than one entry there is always
        // another key to find, so oldest is set after the loop. A single entry above the byte
        // limit is kept.
        auto oldest = m_cache.end();
        for (auto it = m_cache.begin(); it != m_cache.end(); ++it) {
            if (it.key() != key && (oldest == m_cache.end() || it->lastUse < oldest->lastUse))
                oldest = it;
        }
        m_cachedBytes -= oldest->bytes;
        m_cache.erase(oldest);
    }
}

// Stops whichever stage the job is in and drops its waiters without calling them. The entry in
// m_jobs is left to the caller, who may be iterating over the map.
void ClayFolderPreviews::cancelJob(Job& job)
{
    job.cancelled.cancel();
    if (job.timer) {
        job.timer->stop();
        job.timer->deleteLater();
        job.timer = nullptr;
    }
    if (job.probe.isValid()) {
        m_files.abandon(job.probe);
        job.probe = {};
    }
    for (auto w = job.waiters.cbegin(); w != job.waiters.cend(); ++w)
        m_tokenKeys.remove(w.key());
    job.waiters.clear();
}

void ClayFolderPreviews::cancel(Token token, const QString& folder)
{
    // The key the request was filed under, whatever the folder's date now.
    const QString k = m_tokenKeys.contains(token) ? m_tokenKeys.value(token) : key(folder);
    m_tokenKeys.remove(token);
    const auto it = m_jobs.find(k);
    if (it == m_jobs.end())
        return;
    Job& job = **it;
    job.waiters.remove(token);
    // Others still wait for this folder: with tokens 4 and 5 on one job, cancelling 4 lets it run
    // on for 5.
    if (!job.waiters.isEmpty())
        return;
    cancelJob(job);
    m_jobs.erase(it);
}

void ClayFolderPreviews::cancelRequests(const std::optional<QString>& notIn)
{
    const std::optional<QString> parent = notIn ? std::optional<QString>(key(*notIn)) : std::nullopt;
    for (auto it = m_jobs.begin(); it != m_jobs.end();) {
        // Jobs directly inside the given folder survive: for "/a", "/a/x" is kept while "/a/x/y"
        // and "/b/z" are cancelled. Without a folder, all are cancelled.
        if (parent && (*it)->parent == *parent) {
            ++it;
            continue;
        }
        cancelJob(**it);
        it = m_jobs.erase(it);
    }
}

// Waiters are dropped without an answer. The cache is emptied before the notice goes out, so a
// listener that requests again gets a fresh read. Remembered volume localities are kept.
void ClayFolderPreviews::reset()
{
    m_cache.clear();
    m_cachedBytes = 0;
    cancelRequests(std::nullopt);
    AppNotifications::instance().post(AppNotifications::clayFolderPreviewsDidResetName);
}

void ClayFolderPreviews::shutdown()
{
    // Cancelling comes first, so that running loads stop at their next check during the wait
    // below.
    cancelRequests(std::nullopt);
    m_files.abandonAll();
    m_pool->clear();
    // A listing stuck on a dead mount must not hold up quitting: after a
    // grace period its pool is left to end alone, and a fresh one serves
    // whatever comes after.
    if (!m_pool->waitForDone(quitWaitMilliseconds)) {
        (void)m_pool.release();
        // The old pool is released rather than destroyed, because QThreadPool's destructor waits
        // for its threads.
        m_pool = std::make_unique<QThreadPool>();
        m_pool->setMaxThreadCount(loadThreads);
    }
}

std::optional<double> ClayFolderPreviews::modificationDate(const QString& folder)
{
    struct stat st {};
    if (::stat(QFile::encodeName(folder).constData(), &st) != 0)
        return std::nullopt;
    // Keeps the fraction, so changes within one second can differ: 12 s and 500000000 ns give
    // 12.5.
    return double(st.st_mtim.tv_sec) + double(st.st_mtim.tv_nsec) / 1e9;
}

// Gives nothing only when cancelled; a folder without images gives an empty preview with a count
// of 0.
std::optional<ClayFolderPreviews::Preview> ClayFolderPreviews::load(const QString& folder,
                                                                     const CancellationToken& token,
                                                                     const Hooks& hooks)
{
    FolderScanner::FolderContents contents = FolderScanner::scanFolder(folder, token);
    if (token.isCancelled() || contents.cancelled)
        return std::nullopt;
    // Each extension is looked up once: a folder of 100,000 files has few.
    QHash<QString, bool> isImage;
    // Points into contents.files, which must not change while these are in use.
    std::vector<const ImageRecord*> images;
    images.reserve(contents.files.size());
    for (const ImageRecord& record : contents.files) {
        auto it = isImage.find(record.format);
        if (it == isImage.end())
            it = isImage.insert(record.format, FolderScanner::isImageExtension(record.format));
        if (*it)
            images.push_back(&record);
    }
    // The listing comes in name order; a stable sort keeps it for equal dates.
    const size_t shown = std::min<size_t>(3, images.size());
    std::stable_sort(images.begin(), images.end(),
                     [](const ImageRecord* a, const ImageRecord* b) { return a->modifiedAt > b->modifiedAt; });
    Preview preview;
    for (size_t i = 0; i < shown; ++i) {
        if (token.isCancelled())
            return std::nullopt;
        // An image without a thumbnail is left out, and no fourth one takes its place.
        if (std::optional<QImage> image = hooks.thumbnail(images[i]->path, images[i]->modifiedAt, thumbnailPixels, token))
            preview.images << *image;
    }
    if (token.isCancelled())
        return std::nullopt;
    // Counts all images found, not the ones shown: 40 images give at most 3 thumbnails and a count
    // of 40.
    preview.imageCount = qsizetype(images.size());
    return preview;
}
