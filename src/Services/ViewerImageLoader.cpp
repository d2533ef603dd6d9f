#include "Services/ViewerImageLoader.h"

#include "Platform/PosixFile.h"
#include "Utilities/DetachedCall.h"
#include "Utilities/ImageInput.h"
#include "Utilities/VipsDecoder.h"
#include "Utilities/VipsRuntime.h"

#include <QFileInfo>
#include <QMetaObject>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kStopGraceMilliseconds = 2000;

struct FileVersion {
    double modifiedAt = 0;
    qint64 size = 0;
    bool operator==(const FileVersion&) const = default;
};

// Read the way the folder listing reads a record's time and size, so the
// two compare exactly.
// `error` takes the system's error number when the file cannot be looked at.
std::optional<FileVersion> versionOf(const QString& path, int* error = nullptr)
{
    struct statx sx {};
    if (statx(AT_FDCWD, PosixFile::encoded(path).constData(), AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT,
              STATX_SIZE | STATX_MTIME, &sx)
        != 0) {
        if (error)
            *error = errno;
        return std::nullopt;
    }
    if (!(sx.stx_mask & STATX_MTIME) || !(sx.stx_mask & STATX_SIZE))
        return std::nullopt;
    return FileVersion{double(sx.stx_mtime.tv_sec) + double(sx.stx_mtime.tv_nsec) / 1e9, qint64(sx.stx_size)};
}

} // namespace

qint64 ViewerImageLoader::defaultCacheBytes()
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0)
        return kMaxCacheBytes;
    return std::min(kMaxCacheBytes, qint64(pages) * qint64(pageSize) / 8);
}

ViewerImageLoader::ViewerImageLoader(QObject* parent) : ViewerImageLoader(Options{}, parent) {}

ViewerImageLoader::ViewerImageLoader(Options options, QObject* parent)
    : QObject(parent)
    , m_options(options)
{
    m_options.threads = std::max(1, m_options.threads);
    m_pool.setMaxThreadCount(m_options.threads);
}

ViewerImageLoader::~ViewerImageLoader()
{
    shutdown();
}

qint64 ViewerImageLoader::Entry::bytes() const
{
    return (full ? full->bytes() : 0) + (fitted ? fitted->bytes() : 0);
}

int ViewerImageLoader::fittedLongSide(QSizeF size, QSize box)
{
    const double longer = std::max(size.width(), size.height());
    if (!(longer > 0))
        return 0;
    if (box.isEmpty())
        return int(std::ceil(longer));
    const double scale = std::min({1.0, box.width() / size.width(), box.height() / size.height()});
    return std::max(1, int(std::ceil(longer * scale - 1e-6)));
}

ViewerImageLoader::Image ViewerImageLoader::cached(const Key& key) const
{
    const auto found = m_cache.constFind(key);
    if (found == m_cache.constEnd())
        return nullptr;
    found->lastUse = ++m_useClock;
    return found->full ? found->full : found->fitted;
}

ViewerImageLoader::Image ViewerImageLoader::cached(const Key& key, QSize fitBox) const
{
    const auto found = m_cache.constFind(key);
    if (found == m_cache.constEnd())
        return nullptr;
    found->lastUse = ++m_useClock;
    if (found->full)
        return found->full;
    const Image& fitted = found->fitted;
    if (!fitted || fitBox.isEmpty())
        return nullptr;
    const QSize held = fitted->image().size();
    // One pixel of rounding either way.
    return fittedLongSide(fitted->documentSize(), fitBox) <= std::max(held.width(), held.height()) + 1 ? fitted
                                                                                                       : nullptr;
}

void ViewerImageLoader::show(Lane lane, const Key& key, QObject* context, Done done, QSize fitBox)
{
    if (m_shutDown)
        return;
    const int l = int(lane);
    Wish wish{key, ++m_serial, context, std::move(done), context != nullptr};
    wish.box = fitBox;
    m_shown[l] = std::move(wish);
    m_current[l] = key;
    // A kept picture is answered by the pump, in a later turn like a
    // decode, unless a newer request comes first.
    schedulePump();
}

void ViewerImageLoader::requestFull(Lane lane)
{
    std::optional<Wish>& wish = m_shown[int(lane)];
    if (m_shutDown || !wish || wish->fullWanted)
        return;
    wish->fullWanted = true;
    schedulePump();
}

void ViewerImageLoader::closeLane(Lane lane)
{
    if (m_shutDown)
        return;
    m_shown[int(lane)].reset();
    m_current[int(lane)].reset();
    schedulePump();
}

void ViewerImageLoader::prefetch(const QList<Key>& keys, QSize fitBox)
{
    if (m_shutDown)
        return;
    m_prefetch = keys;
    m_prefetchBox = fitBox;
    // A neighbour that gave nothing to keep is not tried again while it
    // stays a neighbour.
    for (auto it = m_tried.begin(); it != m_tried.end();) {
        if (keys.contains(*it))
            ++it;
        else
            it = m_tried.erase(it);
    }
    schedulePump();
}

QList<ViewerImageLoader::Key> ViewerImageLoader::neighbours(const std::optional<Key>& previous,
                                                            const std::optional<Key>& next, int direction)
{
    QList<Key> keys;
    const std::optional<Key>& first = direction < 0 ? previous : next;
    const std::optional<Key>& second = direction < 0 ? next : previous;
    if (first)
        keys.append(*first);
    if (second && !(first && *first == *second))
        keys.append(*second);
    return keys;
}

void ViewerImageLoader::close()
{
    if (m_shutDown)
        return;
    ++m_serial;
    m_shown[int(Lane::viewer)].reset();
    m_prefetch.clear();
    m_tried.clear();
    m_failures.clear();
    const QList<Key> keys = m_cache.keys();
    for (const Key& key : keys) {
        if (!isCurrent(key))
            removeEntry(key);
    }
    schedulePump();
}

void ViewerImageLoader::evict(const QString& path)
{
    if (m_shutDown)
        return;
    const QList<Key> keys = m_cache.keys();
    for (const Key& key : keys) {
        if (key.path == path)
            removeEntry(key);
    }
    m_failures.removeIf([&path](const auto& entry) { return entry.key().path == path; });
    for (auto it = m_tried.begin(); it != m_tried.end();) {
        if (it->path == path)
            it = m_tried.erase(it);
        else
            ++it;
    }
    // A decode under way may have read the file before it was exchanged.
    for (const std::shared_ptr<Job>& job : m_running) {
        if (job->key.path == path) {
            job->discarded = true;
            job->token.cancel();
        }
    }
    schedulePump();
}

void ViewerImageLoader::shutdown()
{
    if (m_shutDown)
        return;
    m_shutDown = true;
    for (std::optional<Wish>& wish : m_shown)
        wish.reset();
    m_prefetch.clear();
    for (const std::shared_ptr<Job>& job : m_running)
        job->token.cancel();
    // A stopped decode returns within moments and is joined; one stuck in a
    // read (a dead mount) is left to its thread.
    if (!m_pool.waitForDone(kStopGraceMilliseconds)) {
        m_stopping.cancel();
        m_pool.waitForDone();
    }
    // Their answers, still queued, find the loader shut down.
    m_running.clear();
    m_cache.clear();
    m_cachedBytes = 0;
}

ViewerImageLoader::Decoded ViewerImageLoader::decode(const Key& key, QSize box, const Options& options,
                                                     const CancellationToken& token,
                                                     const std::function<void()>& progressed)
{
    const std::function<bool()> isCancelled = [token, progressed] {
        progressed();
        return token.isCancelled();
    };
    // Why a file could not be read goes with the failure: the interface
    // thread must not look at the file again to find out.
    int error = 0;
    const std::optional<FileVersion> before = versionOf(key.path, &error);
    if (!before)
        return {nullptr, false, error};
    if (isCancelled() || options.maxPixelSize < 1 || !VipsRuntime::ensureInitialized())
        return {};
    // One open for the header and the pixels: a file exchanged meanwhile
    // is read whole from one version.
    const std::optional<ImageInput> input = ImageInput::open(key.path, &error);
    if (!input)
        return {nullptr, false, error};
    const std::optional<VipsDecoder::Header> header = VipsDecoder::readHeader(*input, true);
    if (!header || header->size.isEmpty())
        return {};
    const int orientation = header->orientation.value_or(1);
    const QSizeF original = orientation >= 5 && orientation <= 8 ? QSizeF(header->size).transposed()
                                                                 : QSizeF(header->size);
    // The full decode's size: never enlarged, bounded on its longer side.
    const double bound = std::min(1.0, options.maxPixelSize / std::max(original.width(), original.height()));
    const QSizeF document(std::max(1.0, std::round(original.width() * bound)),
                          std::max(1.0, std::round(original.height() * bound)));
    int side = options.maxPixelSize;
    std::optional<QSizeF> standsFor;
    // A RAW file's preview has a size of its own: decoded once, at the bound.
    if (!box.isEmpty() && input->format() != ImageFormat::Raw) {
        const int fitted = fittedLongSide(document, box);
        if (fitted < std::max(document.width(), document.height())) {
            side = fitted;
            standsFor = document;
        }
    }
    std::optional<QImage> pixels = VipsDecoder::decode(*input, side, isCancelled, VipsDecoder::PixelLayout::Rgb32);
    if (!pixels || isCancelled())
        return {};
    Image image = ViewerImage::make(key, std::move(*pixels), original, options.smallestLevel, isCancelled, standsFor);
    if (!image)
        return {};
    // Kept only under the version it was decoded from: a file changed
    // during the decode, or since its record was read, still shows, but a
    // later request for that record decodes again.
    const bool keep = *before == FileVersion{key.modifiedAt, key.fileSize} && versionOf(key.path) == before;
    return {std::move(image), keep};
}

void ViewerImageLoader::schedulePump()
{
    // Requests of one turn (show, then prefetch) are weighed together.
    if (m_pumpQueued || m_shutDown)
        return;
    m_pumpQueued = true;
    QMetaObject::invokeMethod(this, &ViewerImageLoader::pump, Qt::QueuedConnection);
}

bool ViewerImageLoader::isDecoding(const Key& key, Stage stage) const
{
    return std::any_of(m_running.cbegin(), m_running.cend(), [&](const std::shared_ptr<Job>& job) {
        return job->key == key && job->stage == stage && !job->token.isCancelled();
    });
}

bool ViewerImageLoader::isWanted(const Key& key, Stage stage) const
{
    const bool shown = std::any_of(m_shown.cbegin(), m_shown.cend(), [&](const std::optional<Wish>& wish) {
        return wish && wish->key == key && (stage == Stage::fitted ? wish->needsFitted() : wish->needsFull());
    });
    return shown || (m_prefetch.contains(key) && m_prefetchBox.isEmpty() == (stage == Stage::full));
}

bool ViewerImageLoader::isCurrent(const Key& key) const
{
    return std::any_of(m_current.cbegin(), m_current.cend(),
                       [&](const std::optional<Key>& current) { return current == key; });
}

void ViewerImageLoader::pump()
{
    m_pumpQueued = false;
    if (m_shutDown)
        return;
    for (const std::shared_ptr<Job>& job : m_running) {
        if (!job->token.isCancelled() && !isWanted(job->key, job->stage))
            job->token.cancel();
    }
    // Stopped decodes hold their threads until libvips returns; the picture
    // on screen waits for the first free one, and neighbours take a thread
    // only once it has one.
    auto hasFull = [this](const Key& key) {
        const auto found = m_cache.constFind(key);
        return found != m_cache.constEnd() && found->full;
    };
    // Kept pictures first: the full one answers any request, a reduced one
    // that covers the box a request still waiting for one.
    for (int l = 0; l < kLaneCount && !m_shutDown; ++l) {
        const std::optional<Wish>& wish = m_shown[l];
        if (!wish)
            continue;
        if (hasFull(wish->key))
            deliver(Lane(l), cached(wish->key));
        else if (wish->needsFitted())
            if (Image fitted = cached(wish->key, wish->box))
                deliver(Lane(l), fitted);
    }
    if (m_shutDown)
        return;
    while (int(m_running.size()) < m_options.threads) {
        struct Next {
            Key key;
            Stage stage;
            QSize box;
        };
        std::optional<Next> next;
        for (const std::optional<Wish>& wish : m_shown) {
            if (!wish || hasFull(wish->key))
                continue;
            if (wish->needsFitted()) {
                if (!cached(wish->key, wish->box) && !isDecoding(wish->key, Stage::fitted)) {
                    next = Next{wish->key, Stage::fitted, wish->box};
                    break;
                }
            } else if (wish->needsFull() && !isDecoding(wish->key, Stage::full)) {
                next = Next{wish->key, Stage::full, {}};
                break;
            }
        }
        if (!next) {
            const Stage stage = m_prefetchBox.isEmpty() ? Stage::full : Stage::fitted;
            for (const Key& key : std::as_const(m_prefetch)) {
                if (!cached(key, m_prefetchBox) && !hasFull(key) && !isDecoding(key, stage) && !m_tried.contains(key)) {
                    next = Next{key, stage, m_prefetchBox};
                    break;
                }
            }
        }
        if (!next)
            break;
        start(next->key, next->stage, next->box);
    }
}

void ViewerImageLoader::start(const Key& key, Stage stage, QSize box)
{
    auto job = std::make_shared<Job>();
    job->key = key;
    job->stage = stage;
    job->box = stage == Stage::fitted ? box : QSize();
    m_running.push_back(job);
    ++m_decodesStarted;
    if (stage == Stage::full)
        ++m_fullDecodesStarted;
    const Options options = m_options;
    const CancellationToken token = job->token;
    const QSize jobBox = job->box;
    m_pool.start([this, job, key, stage, jobBox, options, token, stopping = m_stopping] {
        // A cancelled decode is still waited for (libvips stops at its next
        // check), so stopped decodes keep holding their threads; only one
        // silent past the budget, or the loader's shutdown, ends the wait.
        const DetachedCall::Pulse working;
        Decoded decoded = DetachedCall::run<Decoded>(
                              [key, stage, jobBox, options, token, working] {
                                  if (options.beforeDecode)
                                      options.beforeDecode(key, stage);
                                  return decode(key, jobBox, options, token, [working] { working.beat(); });
                              },
                              options.readBudget, stopping, QFileInfo(key.path).absolutePath(), working)
                              .value_or(Decoded{nullptr, false, ETIMEDOUT});
        // The loader outlives its workers: shutdown() waits for them.
        QMetaObject::invokeMethod(
            this, [this, job, decoded = std::move(decoded)] { finished(job, decoded); }, Qt::QueuedConnection);
    });
}

void ViewerImageLoader::finished(const std::shared_ptr<Job>& job, const Decoded& decoded)
{
    const auto it = std::find(m_running.begin(), m_running.end(), job);
    if (it != m_running.end())
        m_running.erase(it);
    if (m_shutDown)
        return;
    if (!job->discarded) {
        const bool stopped = job->token.isCancelled() && !decoded.image;
        if (decoded.image && decoded.keep)
            keep(decoded.image);
        else if (!stopped)
            m_tried.insert(job->key);
        if (decoded.image)
            m_failures.remove(job->key);
        else if (!stopped)
            m_failures.insert(job->key, decoded.error);
        // A picture that is not reduced is the full one, whichever stage
        // asked for it; a failure ends the requests that waited for it.
        const bool full = job->stage == Stage::full || (decoded.image && !decoded.image->isReduced());
        for (int l = 0; l < kLaneCount && !stopped; ++l) {
            const std::optional<Wish>& wish = m_shown[l];
            if (!wish || wish->key != job->key)
                continue;
            const bool waited = full ? (decoded.image || wish->needsFull()) : wish->needsFitted();
            if (waited)
                deliver(Lane(l), decoded.image);
        }
    }
    pump();
}

void ViewerImageLoader::deliver(Lane lane, const Image& image)
{
    std::optional<Wish>& open = m_shown[int(lane)];
    Done done;
    bool gone = false;
    if (image && image->isReduced() && !open->box.isEmpty()) {
        // The full picture may still be asked for.
        open->fittedDelivered = true;
        done = open->done;
        gone = open->hasContext && !open->context;
    } else {
        Wish wish = std::move(*open);
        open.reset();
        done = std::move(wish.done);
        gone = wish.hasContext && !wish.context;
    }
    if (!gone && done)
        done(image);
}

void ViewerImageLoader::keep(const Image& image)
{
    Entry entry;
    if (const auto found = m_cache.constFind(image->key()); found != m_cache.constEnd())
        entry = *found;
    removeEntry(image->key());
    if (image->isReduced()) {
        if (entry.full)
            return; // the full picture says more
        entry.fitted = image;
    } else {
        // The reduced one has nothing left to add.
        entry.full = image;
        entry.fitted.reset();
    }
    entry.lastUse = ++m_useClock;
    m_cachedBytes += entry.bytes();
    m_cache.insert(image->key(), entry);
    trimCache();
}

void ViewerImageLoader::removeEntry(const Key& key)
{
    const auto found = m_cache.constFind(key);
    if (found == m_cache.constEnd())
        return;
    m_cachedBytes -= found->bytes();
    m_cache.erase(found);
}

void ViewerImageLoader::trimCache()
{
    while (m_cachedBytes > m_options.cacheBytes) {
        // The least recently used picture that is neither on screen nor a
        // neighbour, then neighbours from the last, never the one on screen.
        std::optional<Key> victim;
        quint64 oldest = 0;
        for (auto it = m_cache.cbegin(); it != m_cache.cend(); ++it) {
            if (isCurrent(it.key()) || isWanted(it.key(), Stage::fitted) || isWanted(it.key(), Stage::full))
                continue;
            if (!victim || it->lastUse < oldest) {
                victim = it.key();
                oldest = it->lastUse;
            }
        }
        if (!victim) {
            for (qsizetype i = m_prefetch.size() - 1; i >= 0 && !victim; --i) {
                if (!isCurrent(m_prefetch[i]) && m_cache.contains(m_prefetch[i]))
                    victim = m_prefetch[i];
            }
            // A neighbour that does not fit is not decoded again while it
            // stays one.
            if (victim)
                m_tried.insert(*victim);
        }
        if (!victim)
            return;
        removeEntry(*victim);
    }
}
