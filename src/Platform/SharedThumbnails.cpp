/*
 * Finds a ready-made thumbnail for a file in a cache folder and returns it only if it still
 * describes that file. lookup() takes the file's modification time, its URI and the name derived
 * from that URI, then tries the size folders in order of preference. For each candidate
 * readMatching() compares the PNG's own text chunks with the URI and time before any pixels are
 * decoded. A candidate that fails any step is passed over for the next one.
 */
#include "Platform/SharedThumbnails.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStandardPaths>
#include <QUrl>

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <vector>

namespace SharedThumbnails {

namespace {

struct Flavour {
    const char* folder;
    int size;
};
// Kept in ascending size: lookup() walks it forwards for sizes that cover the request and
// backwards for the rest.
constexpr std::array<Flavour, 4> kFlavours = {{
    {"normal", 128},
    {"large", 256},
    {"x-large", 512},
    {"xx-large", 1024},
}};

// A zlib stream as found in PNG text chunks; empty when damaged.
QByteArray inflate(const QByteArray& stream)
{
    // qUncompress wants the expected length in front; it grows past a low guess.
    const quint32 guess = quint32(std::min<qsizetype>(stream.size() * 4, 1 << 20));
    // The length goes in front as four bytes, highest first: a 100-byte stream gives a guess of
    // 400, written as 0, 0, 1, 144. The guess is capped at 1 MiB.
    QByteArray framed;
    framed.append(char(guess >> 24)).append(char(guess >> 16)).append(char(guess >> 8)).append(char(guess));
    framed.append(stream);
    return qUncompress(framed);
}

QByteArray fileUri(const QString& path)
{
    return QUrl::fromLocalFile(path).toEncoded();
}

// Whole seconds only, since the stored time is compared as an integer. A symbolic link gives its
// target's time.
std::optional<qint64> modificationSeconds(const QString& path)
{
    struct stat st {};
    if (stat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    return qint64(st.st_mtim.tv_sec);
}

// The text chunks of a PNG file (tEXt, zTXt, iTXt). Qt's reader splits keys
// at ':', which mangles "Thumb::URI", so the chunks are read here.
QHash<QByteArray, QByteArray> pngTexts(const QByteArray& png)
{
    QHash<QByteArray, QByteArray> texts;
    static const QByteArray signature("\x89PNG\r\n\x1a\n", 8);
    if (!png.startsWith(signature))
        return texts;
    qsizetype pos = signature.size();
    // Each chunk has 12 bytes around its data: length, type and a closing checksum, which is not
    // verified. With 20 bytes of data at position 8, the next chunk starts at 40.
    while (pos + 12 <= png.size()) {
        const auto* p = reinterpret_cast<const uchar*>(png.constData() + pos);
        const quint32 length = (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | p[3];
        const QByteArray type = png.mid(pos + 4, 4);
        // The loop condition keeps this difference from going negative, and comparing before
        // adding means a huge length cannot overflow the position. A chunk cut short ends the
        // scan, keeping the texts found so far.
        if (length > quint32(png.size() - pos - 12))
            break;
        const QByteArray data = png.mid(pos + 8, qsizetype(length));
        pos += 12 + qsizetype(length);
        if (type == "IEND")
            break;
        const qsizetype nul = data.indexOf('\0');
        if (nul <= 0)
            continue;
        const QByteArray key = data.left(nul);
        if (type == "tEXt") {
            texts.insert(key, data.mid(nul + 1));
        } else if (type == "zTXt" && nul + 2 <= data.size()) {
            // One byte after the key's terminator names the compression method; the stream follows
            // it.
            texts.insert(key, inflate(data.mid(nul + 2)));
        } else if (type == "iTXt" && nul + 3 <= data.size()) {
            const bool compressed = data[nul + 1] != 0;
            // After the key come a compression flag and a method byte, then the language tag and
            // the translated key, each ended by a zero byte. The text is what follows the second
            // of these.
            const qsizetype language = data.indexOf('\0', nul + 3);
            const qsizetype translated = language < 0 ? -1 : data.indexOf('\0', language + 1);
            if (translated < 0)
                continue;
            const QByteArray value = data.mid(translated + 1);
            texts.insert(key, compressed ? inflate(value) : value);
        }
    }
    return texts;
}

std::optional<QImage> readMatching(const QString& file, const QByteArray& uri, qint64 mtime, int maxPixelSize)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly) || f.size() > 64 * 1024 * 1024)
        return std::nullopt;
    const QByteArray bytes = f.readAll();
    const auto texts = pngTexts(bytes);
    // The file name is only a digest, so the full URI decides; a missing key reads as empty and
    // does not match.
    if (texts.value("Thumb::URI") != uri)
        return std::nullopt;
    bool ok = false;
    const qint64 stored = texts.value("Thumb::MTime").trimmed().toLongLong(&ok);
    if (!ok || stored != mtime)
        return std::nullopt;
    QImage image = QImage::fromData(bytes, "PNG");
    if (image.isNull())
        return std::nullopt;
    // Only shrinks: for a limit of 200, a 256 by 192 image becomes 200 by 150, and a smaller one
    // is returned as it is.
    if (image.width() > maxPixelSize || image.height() > maxPixelSize)
        image = image.scaled(maxPixelSize, maxPixelSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

} // namespace

QString defaultRoot()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation))
        .filePath(QStringLiteral("thumbnails"));
}

QString fileNameFor(const QString& path)
{
    return QString::fromLatin1(QCryptographicHash::hash(fileUri(path), QCryptographicHash::Md5).toHex())
        + QStringLiteral(".png");
}

std::optional<QImage> lookup(const QString& path, int maxPixelSize, const QString& root)
{
    if (maxPixelSize < 1 || root.isEmpty())
        return std::nullopt;
    const auto mtime = modificationSeconds(path);
    if (!mtime)
        return std::nullopt;
    const QByteArray uri = fileUri(path);
    const QString name = fileNameFor(path);
    const QDir dir(root);

    // Smallest flavour that covers the request first, then larger, then smaller.
    std::vector<const Flavour*> order;
    for (const auto& f : kFlavours)
        if (f.size >= maxPixelSize)
            order.push_back(&f);
    // Backwards, so the largest of the too-small sizes comes first: a request for 300 tries 512,
    // 1024, 256, then 128.
    for (auto it = kFlavours.rbegin(); it != kFlavours.rend(); ++it)
        if (it->size < maxPixelSize)
            order.push_back(&*it);

    for (const Flavour* f : order) {
        const QString file = dir.filePath(QLatin1String(f->folder) + QLatin1Char('/') + name);
        if (!QFileInfo::exists(file))
            continue;
        if (auto image = readMatching(file, uri, *mtime, maxPixelSize))
            return image;
    }
    return std::nullopt;
}

} // namespace SharedThumbnails
