/*
 * Compares, hashes and converts image records to and from maps of column values. encode() and
 * decode() find their keys by position in columnNames(), while equality and hash() walk the same
 * fifteen fields. A new field therefore has to be added to the column list, both conversions, the
 * comparison and the hash together. Absent optionals travel as invalid variants and come back as
 * absent.
 */
#include "Models/ImageRecord.h"

#include <QHashFunctions>

namespace {

template <typename T>
QVariant optionalToVariant(const std::optional<T>& v)
{
    return v ? QVariant::fromValue(*v) : QVariant();
}

// Covers the three forms of a missing value: no such key, an invalid variant, and a typed null.
bool present(const QVariantMap& fields, const QString& key)
{
    auto it = fields.constFind(key);
    return it != fields.constEnd() && it->isValid() && !it->isNull();
}

// Only a missing value gives an absent result. One that is there but cannot be converted gives a
// present default: the text "abc" read as an int becomes 0.
template <typename T>
std::optional<T> optionalFrom(const QVariantMap& fields, const QString& key)
{
    if (!present(fields, key))
        return std::nullopt;
    return fields.value(key).value<T>();
}

// Doubles hash by value so that +0 and -0 (which compare equal) hash alike.
size_t hashDouble(double d, size_t seed)
{
    if (d == 0)
        d = 0;
    return qHash(d, seed);
}

// The presence flag is mixed in first, so an absent width and a width of 0 feed different input to
// the hash. Doubles take the hashDouble() route to keep both zeros alike.
template <typename T>
size_t hashOptional(const std::optional<T>& v, size_t seed)
{
    seed = qHashMulti(seed, v.has_value());
    if (!v)
        return seed;
    if constexpr (std::is_same_v<T, double>)
        return hashDouble(*v, seed);
    else
        return qHash(*v, seed);
}

} // namespace

// Compares the whole record, not just the path that id() returns: the same file with a new
// lastScannedAt is unequal. Doubles are compared exactly, and an absent optional differs from a
// present 0.
bool ImageRecord::operator==(const ImageRecord& o) const
{
    return recordID == o.recordID && path == o.path && filename == o.filename && format == o.format
        && width == o.width && height == o.height && fileSize == o.fileSize && createdAt == o.createdAt
        && modifiedAt == o.modifiedAt && thumbnailPath == o.thumbnailPath
        && thumbnailModifiedAt == o.thumbnailModifiedAt && fileHash == o.fileHash
        && perceptualFeature == o.perceptualFeature && exifJSON == o.exifJSON
        && lastScannedAt == o.lastScannedAt;
}

size_t ImageRecord::hash(size_t seed) const
{
    // Each result seeds the next call, so the order of the fields counts. Every field hashed here
    // is also compared by operator==, which keeps equal records on equal hashes.
    size_t h = seed;
    h = hashOptional(recordID, h);
    h = qHash(path, h);
    h = qHash(filename, h);
    h = qHash(format, h);
    h = hashOptional(width, h);
    h = hashOptional(height, h);
    h = qHash(fileSize, h);
    h = hashOptional(createdAt, h);
    h = hashDouble(modifiedAt, h);
    h = hashOptional(thumbnailPath, h);
    h = hashOptional(thumbnailModifiedAt, h);
    h = hashOptional(fileHash, h);
    h = hashOptional(perceptualFeature, h);
    h = hashOptional(exifJSON, h);
    h = hashDouble(lastScannedAt, h);
    return h;
}

size_t qHash(const ImageRecord& record, size_t seed)
{
    return record.hash(seed);
}

const QStringList& ImageRecord::columnNames()
{
    static const QStringList names = {
        QStringLiteral("id"), QStringLiteral("path"), QStringLiteral("filename"), QStringLiteral("format"),
        QStringLiteral("width"), QStringLiteral("height"), QStringLiteral("file_size"),
        QStringLiteral("created_at"), QStringLiteral("modified_at"), QStringLiteral("thumbnail_path"),
        QStringLiteral("thumbnail_modified_at"), QStringLiteral("file_hash"),
        QStringLiteral("perceptual_feature"), QStringLiteral("exif_json"), QStringLiteral("last_scanned_at"),
    };
    return names;
}

QVariantMap ImageRecord::encode() const
{
    const QStringList& k = columnNames();
    QVariantMap m;
    m.insert(k[0], optionalToVariant(recordID));
    m.insert(k[1], path);
    m.insert(k[2], filename);
    m.insert(k[3], format);
    m.insert(k[4], optionalToVariant(width));
    m.insert(k[5], optionalToVariant(height));
    m.insert(k[6], fileSize);
    m.insert(k[7], optionalToVariant(createdAt));
    m.insert(k[8], modifiedAt);
    m.insert(k[9], optionalToVariant(thumbnailPath));
    m.insert(k[10], optionalToVariant(thumbnailModifiedAt));
    m.insert(k[11], optionalToVariant(fileHash));
    m.insert(k[12], optionalToVariant(perceptualFeature));
    m.insert(k[13], optionalToVariant(exifJSON));
    m.insert(k[14], lastScannedAt);
    return m;
}

std::optional<ImageRecord> ImageRecord::decode(const QVariantMap& f)
{
    const QStringList& k = columnNames();
    // path, filename, format, file_size, modified_at and last_scanned_at: the fields that are not
    // optional. Checking them before the record is built means a caller gets a complete record or
    // nothing.
    for (int i : {1, 2, 3, 6, 8, 14}) {
        if (!present(f, k[i]))
            return std::nullopt;
    }
    ImageRecord r;
    r.recordID = optionalFrom<qint64>(f, k[0]);
    r.path = f.value(k[1]).toString();
    r.filename = f.value(k[2]).toString();
    r.format = f.value(k[3]).toString();
    r.width = optionalFrom<int>(f, k[4]);
    r.height = optionalFrom<int>(f, k[5]);
    r.fileSize = f.value(k[6]).toLongLong();
    r.createdAt = optionalFrom<double>(f, k[7]);
    r.modifiedAt = f.value(k[8]).toDouble();
    r.thumbnailPath = optionalFrom<QString>(f, k[9]);
    r.thumbnailModifiedAt = optionalFrom<double>(f, k[10]);
    r.fileHash = optionalFrom<QString>(f, k[11]);
    r.perceptualFeature = optionalFrom<QByteArray>(f, k[12]);
    r.exifJSON = optionalFrom<QString>(f, k[13]);
    r.lastScannedAt = f.value(k[14]).toDouble();
    return r;
}
