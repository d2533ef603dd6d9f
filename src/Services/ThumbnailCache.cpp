/*
 * Makes thumbnails for pictures, and shared thumbnails, video frames or icons for other files,
 * keeping them in memory, with a disk cache behind it for pictures. A picture request asks memory,
 * takes a limiter slot, asks memory again, then the disk, and only then decodes: the file is
 * opened on a detached thread, room is reserved in a shared memory budget, and the pixels come
 * from Qt's JPEG reader or libvips. Asynchronous calls run on three pools, for pictures, other
 * files and cache lookups. One mutex guards the memory cache, another the replaceable settings.
 */
#include "Services/ThumbnailCache.h"

#include "Platform/PrivateFiles.h"
#include "Platform/QuitSignals.h"
#include "Platform/ProcessMemory.h"
#include "Platform/SharedThumbnails.h"
#include "Services/FolderScanner.h"
#include "Services/VideoFrameGrabber.h"
#include "Utilities/DetachedCall.h"
#include "Utilities/ImageInput.h"
#include "Utilities/VipsDecoder.h"

#include <QColorSpace>
#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QImageReader>
#include <QMimeDatabase>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>

namespace {

// Above this estimate a single decode is reason enough for readPicture() to give free heap pages
// back at once.
constexpr qint64 kTrimAfterDecodeBytes = 32LL * 1024 * 1024;

// True at most once a second, process-wide.
bool trimDue()
{
    static std::atomic<qint64> last{0};
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    qint64 before = last.load();
    // When several threads read the same old stamp, the exchange succeeds for one; the others find
    // the value changed and get false.
    return now - before >= 1000 && last.compare_exchange_strong(before, now);
}

QImage boundedTo(const QImage& image, int maxPixelSize)
{
    // A fitting image is returned as a shared QImage, without copying pixels.
    if (image.width() <= maxPixelSize && image.height() <= maxPixelSize)
        return image;
    return image.scaled(maxPixelSize, maxPixelSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

// What the JPEG header says before any pixel is decoded.
struct JpegHeader {
    // Stays 0 until a frame header is met, which is how a scan without one is noticed.
    int components = 0;
    bool hasIccProfile = false;
};

// Walks the markers up to the first scan. Nothing when the file does not
// start like a JPEG or its segments run off the end.
std::optional<JpegHeader> readJpegHeader(QFile& file)
{
    // Gives -1 at the end of the file or on an error. The uchar cast keeps a real 0xFF from
    // becoming -1 where char is signed.
    auto readByte = [&file]() -> int {
        char c = 0;
        return file.getChar(&c) ? int(uchar(c)) : -1;
    };
    if (readByte() != 0xFF || readByte() != 0xD8)
        return std::nullopt;
    JpegHeader header;
    for (;;) {
        int b = readByte();
        if (b != 0xFF)
            return std::nullopt;
        int marker = readByte();
        // Extra 0xFF bytes may stand as padding before a marker code.
        while (marker == 0xFF)
            marker = readByte();
        if (marker < 0 || marker == 0xD9)
            return std::nullopt;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))
            continue; // no length field
        const int hi = readByte();
        const int lo = readByte();
        if (hi < 0 || lo < 0)
            return std::nullopt;
        const int length = (hi << 8) | lo;
        if (length < 2)
            return std::nullopt;
        // The length counts its own two bytes, which are already read: a length of 16 leaves 14
        // bytes from here.
        const qint64 segmentEnd = file.pos() + length - 2;
        if (segmentEnd > file.size())
            return std::nullopt;
        // C0 to CF are frame headers, except C4 (Huffman tables), C8 (reserved) and CC (arithmetic
        // coding settings).
        const bool isFrame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (isFrame) {
            // One byte of precision, two of height and two of width come first, so the component
            // count is at index 5.
            const QByteArray frame = file.read(6);
            if (frame.size() < 6)
                return std::nullopt;
            header.components = uchar(frame[5]);
        } else if (marker == 0xE2) {
            // APP2 segments carry other data too, so the 12-byte signature decides, its closing
            // zero included.
            if (file.read(12) == QByteArrayLiteral("ICC_PROFILE\0"))
                header.hasIccProfile = true;
        } else if (marker == 0xDA) {
            return header.components > 0 ? std::optional(header) : std::nullopt;
        }
        // Goes to the segment's end however much of it was read, so the next round starts at a
        // marker.
        if (!file.seek(segmentEnd))
            return std::nullopt;
    }
}

// A file with further bytes after its end marker fails this too and is left to libvips. The check
// moves the read position, so the caller has to seek back.
bool endsWithEndOfImage(QFile& file)
{
    if (file.size() < 4 || !file.seek(file.size() - 2))
        return false;
    return file.read(2) == QByteArrayLiteral("\xFF\xD9");
}

// Longer side `maxPixelSize`, shorter side rounded like libvips does.
QSize fittedSize(QSize size, int maxPixelSize)
{
    const bool wide = size.width() >= size.height();
    const double longer = wide ? size.width() : size.height();
    const double shorter = wide ? size.height() : size.width();
    // 4000 x 3000 at 256 gives 256 x 192. A strip of 5000 x 3 would round 0.15 down to 0, so the
    // shorter side is kept at 1 or more.
    const int fitted = std::max(1, int(std::lround(shorter * maxPixelSize / longer)));
    return wide ? QSize(maxPixelSize, fitted) : QSize(fitted, maxPixelSize);
}

// Qt's scaled JPEG read: libjpeg decodes at 1/2, 1/4 or 1/8 scale and Qt
// finishes the reduction. Only taken for files it reproduces faithfully: whole
// (ends with EOI), grey or YCbCr, and any colour profile one QColorSpace
// understands. Everything else goes to libvips.
std::optional<QImage> readScaledJpeg(const ImageInput& input, int maxPixelSize)
{
    // Our own descriptor, read from its start whatever read it before.
    if (::lseek(input.descriptor(), 0, SEEK_SET) != 0)
        return std::nullopt;
    QFile file;
    // The descriptor still belongs to the input: libvips may need it next if this function gives
    // up.
    if (!file.open(input.descriptor(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
        return std::nullopt;
    const auto header = readJpegHeader(file);
    if (!header || (header->components != 1 && header->components != 3) || !endsWithEndOfImage(file))
        return std::nullopt;
    // Both checks above moved the position, and the reader must begin at the start of the JPEG.
    if (!file.seek(0))
        return std::nullopt;

    QImageReader reader(&file, "jpeg");
    reader.setAutoTransform(true);
    reader.setQuality(75); // smooth final reduction
    const QSize stored = reader.size();
    if (!stored.isValid() || stored.isEmpty())
        return std::nullopt;
    // The target box is square, so fitting the stored size fits the upright one.
    if (stored.width() > maxPixelSize || stored.height() > maxPixelSize)
        reader.setScaledSize(fittedSize(stored, maxPixelSize));
    QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    const QColorSpace space = image.colorSpace();
    // The file carries a profile Qt could make nothing of, so the colours here could be wrong.
    if (header->hasIccProfile && !space.isValid())
        return std::nullopt;
    // An image without any profile is taken as sRGB already.
    if (space.isValid() && space != QColorSpace(QColorSpace::SRgb)) {
        image.convertToColorSpace(QColorSpace::SRgb);
        if (image.isNull())
            return std::nullopt;
    }
    return boundedTo(image, maxPixelSize);
}

// The header was checked against the pixel ceiling before.
std::optional<QImage> decodeThumbnail(const ImageInput& input, int maxPixelSize,
                                      const std::function<bool()>& isCancelled)
{
    // Nothing from the fast path is no error, only a file left to libvips. The cancel check
    // reaches the libvips decode alone; a fast read under way runs to its end.
    if (input.format() == ImageFormat::Jpeg) {
        if (auto image = readScaledJpeg(input, maxPixelSize))
            return image;
    }
    return VipsDecoder::decode(input, maxPixelSize, isCancelled);
}

// The caller's cancel check, asked from a decode's own thread while the
// caller waits for it; cut once it stops waiting, as the check may refer to
// what only the caller holds. A decode whose caller has gone stops.
class CancelRelay {
public:
    // Only the address is kept, so the caller's function must live until cut().
    explicit CancelRelay(const std::function<bool()>& check) : m_check(&check) {}
    bool isCancelled()
    {
        // Held while the check runs, so cut() waits for a check in progress. Once cut() has
        // returned no check can start, and the caller may destroy what it refers to.
        const std::lock_guard lock(m_mutex);
        // A relay that was cut reads as cancelled, while an empty function reads as never
        // cancelled.
        return !m_check || (*m_check && (*m_check)());
    }
    void cut()
    {
        const std::lock_guard lock(m_mutex);
        m_check = nullptr;
    }

private:
    std::mutex m_mutex;
    const std::function<bool()>* m_check;
};

// The last resort of makeFileThumbnail(). It paints on a QImage and needs neither an icon theme
// nor QPixmap, so it works on a worker thread.
QImage drawnDocumentIcon(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // At size 100 the page is 66 x 86 and centred, its folded corner 19.8 wide and the outline
    // about 1.6.
    const qreal w = size * 0.66, h = size * 0.86;
    const QRectF page((size - w) / 2, (size - h) / 2, w, h);
    const qreal fold = w * 0.3;
    QPainterPath outline;
    outline.moveTo(page.topLeft());
    outline.lineTo(page.right() - fold, page.top());
    outline.lineTo(page.right(), page.top() + fold);
    outline.lineTo(page.bottomRight());
    outline.lineTo(page.bottomLeft());
    outline.closeSubpath();
    const qreal pen = std::max<qreal>(1.0, size / 64.0);
    p.setPen(QPen(QColor(150, 150, 150), pen));
    p.setBrush(QColor(250, 250, 250));
    p.drawPath(outline);
    QPainterPath corner;
    corner.moveTo(page.right() - fold, page.top());
    corner.lineTo(page.right() - fold, page.top() + fold);
    corner.lineTo(page.right(), page.top() + fold);
    p.setBrush(QColor(225, 225, 225));
    p.drawPath(corner);
    return image;
}

// `byName`: the type from the name alone, for a file that may not answer.
std::optional<QImage> themeIcon(const QString& path, int size, bool byName = false)
{
    // QIcon and QPixmap need the GUI application; QIconLoader is not
    // thread-safe, so icon lookups take turns.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return std::nullopt;
    static QMutex mutex;
    static QHash<QString, QImage> rendered; // by icon name and size; few distinct entries
    // Done before the lock is taken: the default match may read the file's content, and a slow
    // disk would hold up all other icon lookups.
    const QMimeType mime =
        QMimeDatabase().mimeTypeForFile(path, byName ? QMimeDatabase::MatchExtension : QMimeDatabase::MatchDefault);
    QMutexLocker lock(&mutex);
    // The type's own icon comes first, then the broader one for its family.
    for (const QString& name : {mime.iconName(), mime.genericIconName()}) {
        if (name.isEmpty())
            continue;
        const QString key = name + QLatin1Char('@') + QString::number(size);
        auto found = rendered.constFind(key);
        if (found == rendered.constEnd()) {
            const QIcon icon = QIcon::fromTheme(name);
            // A missing icon is stored as a null image, so the theme is not searched for it again.
            // The ratio 1.0 makes the size count real pixels, whatever the screen's scale.
            found = rendered.insert(key, icon.isNull() ? QImage() : icon.pixmap(QSize(size, size), 1.0).toImage());
        }
        if (!found->isNull())
            return *found;
    }
    return std::nullopt;
}

} // namespace

namespace {
// Null until shared() has built the cache, so stopShared() does not create one at exit only to
// stop it.
std::atomic<ThumbnailCache*> g_shared{nullptr};
}

ThumbnailCache& ThumbnailCache::shared()
{
    // Lives as long as the process; never destroyed, so no worker outlives it.
    static ThumbnailCache* cache = [] {
        // Lumvex's folder in the cache (an older Lumvex made it open to
        // others); the folder of the thumbnails narrows itself and its files.
        const QString directory = defaultCacheDirectory();
        const QString own = QFileInfo(directory).path();
        PrivateFiles::makeOwnFolder(own, own);
        auto* made = new ThumbnailCache(directory);
        g_shared = made;
        return made;
    }();
    return *cache;
}

void ThumbnailCache::stopShared(std::chrono::milliseconds quiet)
{
    if (ThumbnailCache* cache = g_shared.load())
        cache->stop(quiet, [] { QuitSignals::noteProgress(); });
}

bool ThumbnailCache::stop(std::chrono::milliseconds quiet, const std::function<void()>& progressed)
{
    QThreadPool* const pools[] = {&m_imagePool, &m_filePool, &m_lookupPool};
    // Drops the tasks that have not started; running ones cannot be taken back and are waited for
    // below.
    for (QThreadPool* pool : pools)
        pool->clear();
    return m_working.waitWhileWorking(
        [&pools](std::chrono::milliseconds step) {
            // The three pools share the time of one step: of 100 ms, if the first pool used 70,
            // the second gets at most 30. With nothing left, waitForDone(0) only asks whether the
            // pool is done.
            QElapsedTimer waited;
            waited.start();
            bool done = true;
            for (QThreadPool* pool : pools)
                done = pool->waitForDone(int(std::max<qint64>(0, step.count() - waited.elapsed()))) && done;
            return done;
        },
        quiet, progressed);
}

QString ThumbnailCache::defaultCacheDirectory()
{
    // The generic cache folder is shared by all applications, hence the subfolder added below.
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (base.isEmpty())
        base = QDir::tempPath();
    return QDir(base).filePath(QStringLiteral("Lumvex/Thumbnails"));
}

ThumbnailCache::ThumbnailCache(const QString& cacheDirectory, int limit, qint64 decodeBudgetBytes,
                               qint64 memoryBytes)
    : m_disk(QDir::cleanPath(cacheDirectory))
    , m_limiter(limit)
    , m_decodeBudget(decodeBudgetBytes)
    , m_sharedThumbnailsRoot(SharedThumbnails::defaultRoot())
{
    // Costs are counted in KiB. kMemoryCacheLimit is both the lowest budget and the greatest
    // number of entries: each entry costs at least the budget divided by it, rounded up. Were the
    // limit 1000 and the budget 10500 KiB, an entry would cost at least 11, and no more than 954
    // would fit, however small.
    const qint64 budgetKiB = std::max<qint64>(kMemoryCacheLimit, memoryBytes / 1024);
    m_memoryCache.setMaxCost(budgetKiB);
    m_memoryEntryMinCost = (budgetKiB + kMemoryCacheLimit - 1) / kMemoryCacheLimit;
    // More threads than limiter slots, so that a request memory can answer may still find a thread
    // while others wait for a slot.
    m_imagePool.setMaxThreadCount(m_limiter.limit() + 10);
    m_filePool.setMaxThreadCount(4);
    m_lookupPool.setMaxThreadCount(2);
    // Entries of an older format or of another version of their file are
    // never read again; they would only take disk space.
    m_filePool.start([this] {
        // Each task the cache starts on its pools holds such a mark until it returns; stop() waits
        // through the same m_working.
        const WorkingThreads::Mark working(m_working);
        m_disk.index();
    });
}

ThumbnailCache::~ThumbnailCache()
{
    // The tasks hold a bare pointer to this cache, so no member may go before the last of them has
    // ended. Queued tasks are not dropped here, they run first.
    m_imagePool.waitForDone();
    m_filePool.waitForDone();
    m_lookupPool.waitForDone();
}

QString ThumbnailCache::cacheKey(const QString& path, int maxPixelSize, std::optional<double> modifiedAt)
{
    return ThumbnailDiskCache::keyFor(path, maxPixelSize, modifiedAt);
}

int ThumbnailCache::removeOutdatedFiles(const QString& directory)
{
    return ThumbnailDiskCache::removeOutdatedFiles(directory);
}

QString ThumbnailCache::diskFileFor(const QString& key) const
{
    return m_disk.fileFor(key);
}

std::optional<double> ThumbnailCache::modificationDate(const QString& path)
{
    struct statx sx {};
    // A symbolic link gives its own time, not its target's. The mask tells whether the file system
    // supplied a time at all.
    if (statx(AT_FDCWD, QFile::encodeName(path).constData(), AT_SYMLINK_NOFOLLOW, STATX_MTIME, &sx) != 0
        || !(sx.stx_mask & STATX_MTIME))
        return std::nullopt;
    // Doubles of this size, near 1.7 billion, lie about 0.24 microseconds apart, so the last
    // nanosecond digits are lost. Comparisons therefore go through
    // ThumbnailDiskCache::milliseconds().
    return double(sx.stx_mtime.tv_sec) + double(sx.stx_mtime.tv_nsec) / 1e9;
}

// Works on the caller's thread and passes by both caches, the limiter and the decode budget. The
// header check must stay: decodeThumbnail() relies on it.
std::optional<QImage> ThumbnailCache::generateThumbnail(const QString& path, int maxPixelSize,
                                                       const std::function<bool()>& isCancelled)
{
    if (maxPixelSize < 1)
        return std::nullopt;
    const auto input = ImageInput::open(path);
    if (!input || !VipsDecoder::readHeader(*input, true))
        return std::nullopt;
    return decodeThumbnail(*input, maxPixelSize, isCancelled);
}

std::optional<QImage> ThumbnailCache::memoryImage(const QString& key) const
{
    QMutexLocker lock(&m_memoryMutex);
    // The image is copied under the lock because the pointer belongs to the cache, and another
    // thread's insert could evict it. The copy shares its pixels, so it costs little.
    if (const QImage* image = m_memoryCache.object(key))
        return *image;
    return std::nullopt;
}

void ThumbnailCache::storeInMemory(const QString& key, const QImage& image)
{
    QMutexLocker lock(&m_memoryMutex);
    // Rounded up to whole KiB: 256 x 192 pixels of 4 bytes are 196608 bytes, or 192.
    const qint64 kib = (image.sizeInBytes() + 1023) / 1024;
    // QCache owns the copy, replaces an entry of the same key and evicts the least recently used
    // ones to make room. An image costing more than the whole budget is deleted at once.
    m_memoryCache.insert(key, new QImage(image), std::max(m_memoryEntryMinCost, kib));
}

void ThumbnailCache::clearMemoryCache()
{
    QMutexLocker lock(&m_memoryMutex);
    m_memoryCache.clear();
}

int ThumbnailCache::memoryCacheCount() const
{
    QMutexLocker lock(&m_memoryMutex);
    return int(m_memoryCache.count());
}

// Adds up the real pixel bytes; the cache's own total is rounded and has a minimum for each entry.
qint64 ThumbnailCache::memoryCacheBytes() const
{
    QMutexLocker lock(&m_memoryMutex);
    qint64 bytes = 0;
    for (const QString& key : m_memoryCache.keys())
        bytes += m_memoryCache.object(key)->sizeInBytes();
    return bytes;
}

std::optional<QImage> ThumbnailCache::thumbnailFor(const QString& path, std::optional<double> modifiedAt,
                                                   int maxPixelSize, const CancellationToken& token,
                                                   const CancellationToken& giveUp)
{
    // Capturing the token by reference is sound because readPicture() cuts its relay before
    // returning, so no decode left behind can ask it.
    return thumbnailImpl(path, modifiedAt, maxPixelSize, [&token] { return token.isCancelled(); }, giveUp);
}

std::optional<QImage> ThumbnailCache::thumbnailImpl(const QString& path, std::optional<double> modifiedAt,
                                                    int maxPixelSize, const std::function<bool()>& isCancelled,
                                                    const CancellationToken& giveUp)
{
    if (maxPixelSize < 1)
        return std::nullopt;
    // The caller's time wins over the file's own, even if the file has changed since; the write at
    // the end allows for that.
    const std::optional<double> time = modifiedAt ? modifiedAt : modificationDate(path);
    const QString key = cacheKey(path, maxPixelSize, time);
    if (auto image = memoryImage(key))
        return image;

    // Held until return, so disk reads and decodes both count against the limit.
    ConcurrencyLimiter::Guard slot(m_limiter);
    if (isCancelled())
        return std::nullopt;
    // Another request for the same picture may have finished while this one waited.
    if (auto image = memoryImage(key))
        return image;

    const std::optional<qint64> keyTime = ThumbnailDiskCache::milliseconds(time);
    // Without a time the key cannot tell one version of the file from another, so the disk is not
    // asked.
    if (keyTime) {
        if (auto image = m_disk.read(key)) {
            storeInMemory(key, *image);
            return image;
        }
    }
    if (isCancelled())
        return std::nullopt;
    std::optional<double> readAt;
    const std::optional<QImage> image = readPicture(path, maxPixelSize, isCancelled, giveUp, readAt);
    if (!image || image->isNull())
        return std::nullopt;
    storeInMemory(key, *image);
    // Asked under the time the file had when it was read: the file as it is
    // now. A picture asked under a later time than the file's (a listing from
    // before an undo) would pass at the next start for the newest version and
    // push the current one out: it stays in memory only.
    const std::optional<qint64> readTime = ThumbnailDiskCache::milliseconds(readAt);
    // Asked for 5000 ms and read at 5000, the picture is written with true as the last argument.
    // Asked for 4000 and read at 5000, it is written with false. Asked for 6000 and read at 5000,
    // it is not written. If either time is unknown, it is written with false.
    if (!keyTime || !readTime || *keyTime <= *readTime)
        m_disk.write(*image, key, keyTime && keyTime == readTime);
    return image;
}

std::optional<QImage> ThumbnailCache::readPicture(const QString& path, int maxPixelSize,
                                                  const std::function<bool()>& isCancelled,
                                                  const CancellationToken& giveUp,
                                                  std::optional<double>& modifiedAt)
{
    PictureOpener opener;
    std::chrono::milliseconds budget;
    {
        // The settings are copied under the lock and used without it, so a slow file does not
        // block the setters.
        QMutexLocker lock(&m_rootMutex);
        opener = m_pictureOpener ? m_pictureOpener : PictureOpener([](const QString& p) { return ImageInput::open(p); });
        budget = m_pictureBudget;
    }
    const QString folder = QFileInfo(path).absolutePath();
    // Told by content and checked against the ceiling from the header alone;
    // a refused file gives its slot back at once.
    struct Opened {
        // Shared with the decode's closure, so the input stays alive for a decode that runs on
        // after this call has given up. Null means the file was refused or did not open in time.
        std::shared_ptr<const ImageInput> input;
        qint64 decodeBytes = 0;
        std::optional<double> modifiedAt;
    };
    // The closure takes copies only, since its thread may outlast this call and references to
    // locals would dangle.
    const Opened opened = DetachedCall::run<Opened>(
                              [opener, path, maxPixelSize] {
                                  Opened opened;
                                  std::optional<ImageInput> input = opener(path);
                                  if (!input)
                                      return opened;
                                  const auto header = VipsDecoder::readHeader(*input, true);
                                  if (!header)
                                      return opened;
                                  opened.decodeBytes = VipsDecoder::estimatedDecodeBytes(*input, header->size, maxPixelSize);
                                  struct stat st {};
                                  // Asked of the open descriptor, so it is the time of the very
                                  // file being read, even if the path is replaced meanwhile. If it
                                  // fails, the picture is still made, with no read time.
                                  if (::fstat(input->descriptor(), &st) == 0)
                                      opened.modifiedAt = double(st.st_mtim.tv_sec) + double(st.st_mtim.tv_nsec) / 1e9;
                                  opened.input = std::make_shared<const ImageInput>(std::move(*input));
                                  return opened;
                              },
                              budget, giveUp, folder)
                              .value_or(Opened());
    if (!opened.input)
        return std::nullopt;
    modifiedAt = opened.modifiedAt;
    std::optional<QImage> image;
    {
        // Held here, not by the decode's thread: a decode given up gives its
        // room back, so one stuck in the middle of a file starves no other.
        DecodeMemoryBudget::Reservation room(m_decodeBudget, opened.decodeBytes);
        // Asked again, as the request may have been cancelled while it waited for room.
        if (isCancelled())
            return std::nullopt;
        const auto relay = std::make_shared<CancelRelay>(isCancelled);
        // Beaten at each cancel check the decode makes and handed to run() beside the budget, as a
        // sign that the decode is still moving.
        const DetachedCall::Pulse working;
        image = DetachedCall::run<std::optional<QImage>>(
                    [input = opened.input, maxPixelSize, relay, working] {
                        return decodeThumbnail(*input, maxPixelSize, [relay, working] {
                            working.beat();
                            return relay->isCancelled();
                        });
                    },
                    budget, giveUp, folder, working)
                    .value_or(std::nullopt);
        // Must come before returning: the caller's check may be gone afterwards. A decode still
        // running then sees itself cancelled.
        relay->cut();
    }
    // Below, one running slot means this very call, since thumbnailImpl() holds its guard
    // throughout. With none waiting, the burst is over.
    const qint64 decodeBytes = opened.decodeBytes;
    // The pages a large decode, or a burst of decodes now over, freed inside
    // the heaps go back to the system (a walk of every heap: not more than
    // once a second for bursts).
    if (decodeBytes > kTrimAfterDecodeBytes || (m_limiter.running() == 1 && m_limiter.waiting() == 0 && trimDue()))
        ProcessMemory::releaseFreePages();
    return image;
}

QFuture<std::optional<QImage>> ThumbnailCache::thumbnailForAsync(const QString& path,
                                                                 std::optional<double> modifiedAt, int maxPixelSize)
{
    // A memory hit needs no thread. Without a given time the file would have to be asked, which is
    // left to the worker so the calling thread cannot stall on it.
    if (modifiedAt && maxPixelSize > 0) {
        if (auto image = memoryImage(cacheKey(path, maxPixelSize, modifiedAt)))
            return QtFuture::makeReadyFuture(std::move(image));
    }
    // The form with a promise lets cancelling the future reach a decode under way. The promise
    // outlives the call, so the reference to it holds.
    return QtConcurrent::run(&m_imagePool,
                             [this, path, modifiedAt, maxPixelSize](QPromise<std::optional<QImage>>& promise) {
                                 const WorkingThreads::Mark working(m_working);
                                 promise.addResult(thumbnailImpl(path, modifiedAt, maxPixelSize,
                                                                 [&promise] { return promise.isCanceled(); },
                                                                 CancellationToken::never()));
                             });
}

std::optional<QImage> ThumbnailCache::memoryOnly(const QString& path, std::optional<double> modifiedAt,
                                                 int maxPixelSize) const
{
    // Answers nothing rather than ask the file for its time, so this never touches the disk.
    if (!modifiedAt || maxPixelSize < 1)
        return std::nullopt;
    return memoryImage(cacheKey(path, maxPixelSize, modifiedAt));
}

// Takes no limiter slot and never decodes. A disk hit is lifted into memory for the next request.
std::optional<QImage> ThumbnailCache::cachedOnly(const QString& path, std::optional<double> modifiedAt,
                                                 int maxPixelSize)
{
    if (maxPixelSize < 1)
        return std::nullopt;
    const std::optional<double> time = modifiedAt ? modifiedAt : modificationDate(path);
    const QString key = cacheKey(path, maxPixelSize, time);
    if (auto image = memoryImage(key))
        return image;
    // Without a usable time the disk file may belong to another version.
    if (!ThumbnailDiskCache::milliseconds(time))
        return std::nullopt;
    auto image = m_disk.read(key);
    if (image)
        storeInMemory(key, *image);
    return image;
}

QFuture<std::optional<QImage>> ThumbnailCache::cachedOnlyAsync(const QString& path, std::optional<double> modifiedAt,
                                                               int maxPixelSize)
{
    if (auto image = memoryOnly(path, modifiedAt, maxPixelSize))
        return QtFuture::makeReadyFuture(std::move(image));
    // A pool of its own, so quick lookups do not queue behind decodes.
    return QtConcurrent::run(&m_lookupPool, [this, path, modifiedAt, maxPixelSize] {
        const WorkingThreads::Mark working(m_working);
        return cachedOnly(path, modifiedAt, maxPixelSize);
    });
}

void ThumbnailCache::setSharedThumbnailsRoot(const QString& root)
{
    QMutexLocker lock(&m_rootMutex);
    m_sharedThumbnailsRoot = root;
}

// An empty opener brings back ImageInput::open. The budget applies to opening and to decoding
// separately, and calls already under way keep the values they copied.
void ThumbnailCache::setPictureOpener(PictureOpener opener, std::chrono::milliseconds budget)
{
    QMutexLocker lock(&m_rootMutex);
    m_pictureOpener = std::move(opener);
    m_pictureBudget = budget;
}

// An empty reader brings back VideoFrameGrabber::posterFrame.
void ThumbnailCache::setFrameReader(FrameReader reader, std::chrono::milliseconds budget)
{
    QMutexLocker lock(&m_rootMutex);
    m_frameReader = std::move(reader);
    m_frameBudget = budget;
}

// Always gives an image, trying in turn a shared thumbnail, a frame if the name is a video's, the
// theme's icon and the drawn page.
QImage ThumbnailCache::makeFileThumbnail(const QString& path, int maxPixelSize) const
{
    QString root;
    FrameReader reader;
    std::chrono::milliseconds budget;
    {
        QMutexLocker lock(&m_rootMutex);
        root = m_sharedThumbnailsRoot;
        reader = m_frameReader ? m_frameReader : FrameReader(&VideoFrameGrabber::posterFrame);
        budget = m_frameBudget;
    }
    if (FolderScanner::isVideoExtension(FolderScanner::formatOf(QFileInfo(path).fileName()))) {
        // All that touches the clip, on a thread of its own: on a dead mount
        // the read never returns, and the icon comes by the name alone.
        const std::optional<std::optional<QImage>> frame = DetachedCall::run<std::optional<QImage>>(
            [reader, root, path, maxPixelSize] {
                if (auto image = SharedThumbnails::lookup(path, maxPixelSize, root))
                    return image;
                return reader(path, maxPixelSize);
            },
            budget, CancellationToken::never(), QFileInfo(path).absolutePath());
        // The two levels differ: an empty outer value means no answer came in time, so the icon
        // goes by name and leaves the file alone. An empty inner value means the clip answered but
        // gave no image, and its content may still decide the icon.
        if (frame && *frame)
            return **frame;
        if (auto icon = themeIcon(path, maxPixelSize, !frame))
            return *icon;
        return drawnDocumentIcon(maxPixelSize);
    }
    if (auto image = SharedThumbnails::lookup(path, maxPixelSize, root))
        return *image;
    if (auto icon = themeIcon(path, maxPixelSize))
        return *icon;
    return drawnDocumentIcon(maxPixelSize);
}

QImage ThumbnailCache::fileThumbnailFor(const QString& path, int maxPixelSize)
{
    // A side of 0 would give a null image, so the size is at least 1.
    const int size = std::max(1, maxPixelSize);
    // The prefix keeps these entries apart from pictures asked without a time. The key holds no
    // time, so a changed file keeps its thumbnail until the entry is evicted or the cache cleared.
    const QString key = QStringLiteral("ql_") + cacheKey(path, size, std::nullopt);
    if (auto image = memoryImage(key))
        return *image;
    // Whatever stands in is kept, so a failure is not retried until evicted.
    QImage image = makeFileThumbnail(path, size);
    storeInMemory(key, image);
    return image;
}

std::optional<QImage> ThumbnailCache::fileMemoryOnly(const QString& path, int maxPixelSize) const
{
    // Prefix, least size and missing time must match fileThumbnailFor() exactly, or nothing would
    // be found.
    return memoryImage(QStringLiteral("ql_") + cacheKey(path, std::max(1, maxPixelSize), std::nullopt));
}

QFuture<QImage> ThumbnailCache::fileThumbnailForAsync(const QString& path, int maxPixelSize)
{
    const int size = std::max(1, maxPixelSize);
    if (auto image = memoryImage(QStringLiteral("ql_") + cacheKey(path, size, std::nullopt)))
        return QtFuture::makeReadyFuture(std::move(*image));
    // The task looks in memory once more through fileThumbnailFor(), so a second request queued
    // for the same file usually finds the first one's result.
    return QtConcurrent::run(&m_filePool, [this, path, size] {
        const WorkingThreads::Mark working(m_working);
        return fileThumbnailFor(path, size);
    });
}

bool ThumbnailCache::isIdle() const
{
    // The pools are asked one after another, so the answer is a snapshot: a task may start right
    // after its pool was counted.
    return m_imagePool.activeThreadCount() == 0 && m_filePool.activeThreadCount() == 0
           && m_lookupPool.activeThreadCount() == 0;
}
