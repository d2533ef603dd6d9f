#include "Services/ThumbnailDiskCache.h"

#include "Platform/AtomicFileWriter.h"
#include "Platform/PosixFile.h"
#include "Platform/PrivateFiles.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kJpegQuality = 80;
constexpr qint64 kUntimed = std::numeric_limits<qint64>::min();

// A disk file's name: its key, and the format's version.
enum class DiskName { other, outdated, current };

DiskName classify(const QString& name)
{
    static const QRegularExpression ours(QStringLiteral("^[0-9a-f]{64}_[0-9]+(_-?[0-9]+)?(\\.v[0-9]+)?$"));
    if (!ours.match(name).hasMatch())
        return DiskName::other;
    return name.endsWith(QStringLiteral(".v") + QString::number(ThumbnailDiskCache::kFormatVersion))
               ? DiskName::current
               : DiskName::outdated;
}

// The parts of a key (path hash, size, time) or of a current disk file's name.
struct KeyParts {
    QString hash;
    quint64 id = 0; // the hash's first 64 bits
    int size = 0;
    qint64 time = kUntimed;
};

std::optional<KeyParts> partsOf(QString key)
{
    const qsizetype dot = key.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        key.truncate(dot);
    const QStringList fields = key.split(QLatin1Char('_'));
    if (fields.size() < 2 || fields.size() > 3 || fields[0].size() != 64)
        return std::nullopt;
    KeyParts parts;
    bool ok = false;
    parts.hash = fields[0];
    parts.id = fields[0].left(16).toULongLong(&ok, 16);
    if (!ok)
        return std::nullopt;
    parts.size = fields[1].toInt(&ok);
    if (!ok)
        return std::nullopt;
    if (fields.size() == 3) {
        parts.time = fields[2].toLongLong(&ok);
        if (!ok)
            return std::nullopt;
    }
    return parts;
}

QString diskName(const QString& hash, int size, qint64 time)
{
    QString name = hash + QLatin1Char('_') + QString::number(size);
    if (time != kUntimed)
        name += QLatin1Char('_') + QString::number(time);
    return name + QStringLiteral(".v") + QString::number(ThumbnailDiskCache::kFormatVersion);
}

// Makes the folders missing up to `folder` (0700) and narrows `folder`
// itself to 0700 where it is ours and wider; true when it was narrowed.
bool makePrivateFolder(const QString& folder)
{
    bool narrowed = false;
    PrivateFiles::makeOwnFolder(folder, folder, &narrowed);
    return narrowed;
}

bool endsWithEndOfImage(const QByteArray& bytes)
{
    return bytes.size() >= 4 && bytes.startsWith(QByteArrayLiteral("\xFF\xD8"))
           && bytes.endsWith(QByteArrayLiteral("\xFF\xD9"));
}

// A whole PNG: its signature, and its last chunk the empty IEND with its CRC.
bool isWholePng(const QByteArray& bytes)
{
    return bytes.startsWith(QByteArrayLiteral("\x89PNG\r\n\x1A\n"))
           && bytes.endsWith(QByteArrayLiteral("\0\0\0\0IEND\xAE\x42\x60\x82"));
}

// Whether some pixel is not fully opaque: only then is the alpha worth a PNG.
bool showsTransparency(const QImage& image)
{
    if (!image.hasAlphaChannel())
        return false;
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            if (qAlpha(line[x]) != 255)
                return true;
        }
    }
    return false;
}

} // namespace

ThumbnailDiskCache::ThumbnailDiskCache(const QString& directory)
    : m_directory(directory)
    // A failure here only makes later writes fail quietly.
    , m_narrowed(makePrivateFolder(directory))
{
}

QString ThumbnailDiskCache::keyFor(const QString& path, int maxPixelSize, std::optional<double> modifiedAt)
{
    QString key = QString::fromLatin1(QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha256).toHex())
                  + QLatin1Char('_') + QString::number(maxPixelSize);
    if (const auto ms = milliseconds(modifiedAt))
        key += QLatin1Char('_') + QString::number(*ms);
    return key;
}

std::optional<qint64> ThumbnailDiskCache::milliseconds(std::optional<double> seconds)
{
    if (!seconds)
        return std::nullopt;
    const double ms = *seconds * 1000.0;
    if (!std::isfinite(ms) || std::fabs(ms) >= 9.2e18)
        return std::nullopt;
    return qint64(std::llround(ms));
}

int ThumbnailDiskCache::removeOutdatedFiles(const QString& directory)
{
    int removed = 0;
    QDirIterator it(directory, QDir::Files | QDir::Hidden | QDir::System);
    while (it.hasNext()) {
        const QString name = it.next().section(QLatin1Char('/'), -1);
        if (classify(name) != DiskName::outdated)
            continue;
        if (::unlink(QFile::encodeName(it.filePath()).constData()) == 0)
            ++removed;
    }
    return removed;
}

void ThumbnailDiskCache::index()
{
    struct Listed {
        QString hash;
        std::vector<Version> versions;
    };
    std::unordered_map<quint64, Listed> listed;
    QDirIterator it(m_directory, QDir::Files | QDir::Hidden | QDir::System);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString name = it.fileName();
        const DiskName kind = classify(name);
        if (kind == DiskName::outdated) {
            ::unlink(PosixFile::encoded(path).constData());
            continue;
        }
        // Written 0644 by earlier runs.
        if (m_narrowed && kind != DiskName::other)
            ::chmod(PosixFile::encoded(path).constData(), 0600);
        if (kind != DiskName::current)
            continue;
        if (const auto parts = partsOf(name)) {
            Listed& entry = listed[parts->id];
            entry.hash = parts->hash;
            entry.versions.push_back({parts->size, parts->time});
        }
    }
    QStringList doomed;
    {
        QMutexLocker lock(&m_mutex);
        for (auto& [id, found] : listed) {
            Entry& entry = m_index[id];
            qint64 newest = kUntimed;
            for (const Version& v : entry.versions)
                newest = std::max(newest, v.time);
            for (const Version& v : found.versions)
                newest = std::max(newest, v.time);
            // The file's time cannot be asked by its hash: what this run read
            // of it stays, else the newest version.
            auto keep = [&](const Version& v) { return entry.current ? v.time == *entry.current : v.time >= newest; };
            for (const Version& v : found.versions) {
                if (!keep(v))
                    doomed << diskName(found.hash, v.size, v.time);
                else if (std::find(entry.versions.cbegin(), entry.versions.cend(), v) == entry.versions.cend())
                    entry.versions.push_back(v);
            }
            std::erase_if(entry.versions, [&](const Version& v) {
                if (keep(v))
                    return false;
                doomed << diskName(found.hash, v.size, v.time);
                return true;
            });
        }
        m_indexed = true;
    }
    doomed.removeDuplicates();
    remove(doomed);
}

QString ThumbnailDiskCache::fileFor(const QString& key) const
{
    return m_directory + QLatin1Char('/') + key + QStringLiteral(".v") + QString::number(kFormatVersion);
}

std::optional<QImage> ThumbnailDiskCache::read(const QString& key) const
{
    QFile f(fileFor(key));
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = f.readAll();
    // A file cut short (crash, full disk) must not be served forever.
    const char* format = endsWithEndOfImage(bytes) ? "JPEG" : isWholePng(bytes) ? "PNG" : nullptr;
    if (!format)
        return std::nullopt;
    QImage image = QImage::fromData(bytes, format);
    if (image.isNull())
        return std::nullopt;
    return image;
}

void ThumbnailDiskCache::write(const QImage& image, const QString& key, bool ofTheFileNow)
{
    const QString file = fileFor(key);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly))
        return;
    if (showsTransparency(image)) {
        // A transparent picture keeps its alpha, or it would come back from
        // the disk as a white box.
        if (!image.save(&buffer, "PNG"))
            return;
    } else {
        // Opaque: JPEG, whatever channels the decode happened to have.
        const QImage opaque = image.hasAlphaChannel() ? image.convertToFormat(QImage::Format_RGB32) : image;
        if (!opaque.save(&buffer, "JPEG", kJpegQuality))
            return;
    }
    const auto parts = partsOf(key);
    // Readers never see a half-written file. A file already under the name is
    // one that could not be read (or another writer's equal one): the cache's
    // own file, so it makes way for the new one. Not flushed: a file a power
    // loss cut short is refused by the reader and made again.
    bool saved = false;
    for (int attempt = 0; attempt < 2 && !saved; ++attempt) {
        const auto written = AtomicFileWriter::write(file, bytes, 0600, AtomicFileWriter::Naming::exact,
                                                     AtomicFileWriter::Flush::skipForCache);
        saved = written.error == 0;
        if (!saved && written.error != EEXIST)
            return;
        if (!saved)
            ::unlink(PosixFile::encoded(file).constData());
    }
    if (!saved || !parts)
        return;

    QStringList doomed;
    {
        QMutexLocker lock(&m_mutex);
        Entry& entry = m_index[parts->id];
        const bool timed = parts->time != kUntimed;
        if (timed && ofTheFileNow)
            entry.current = parts->time;
        // Before the first listing the index knows only what this run
        // wrote: the listing removes the rest.
        if (m_indexed && timed) {
            std::erase_if(entry.versions, [&](const Version& v) {
                const bool replaced = ofTheFileNow ? v.time != parts->time
                                                   : v.time < parts->time && entry.current != v.time;
                if (replaced)
                    doomed << diskName(parts->hash, v.size, v.time);
                return replaced;
            });
        }
        const Version version{parts->size, parts->time};
        if (std::find(entry.versions.cbegin(), entry.versions.cend(), version) == entry.versions.cend())
            entry.versions.push_back(version);
    }
    remove(doomed);
}

void ThumbnailDiskCache::remove(const QStringList& names) const
{
    for (const QString& name : names)
        ::unlink(PosixFile::encoded(m_directory + QLatin1Char('/') + name).constData());
}
