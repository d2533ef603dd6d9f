#pragma once

#include <QByteArray>
#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <functional>
#include <optional>

// One file of a folder or album; also a row of the "images" table.
// Field order matters: it is the order of encoding, comparison and hashing.
struct ImageRecord {
    std::optional<qint64> recordID;
    QString path;
    QString filename;
    QString format;
    std::optional<int> width;
    std::optional<int> height;
    qint64 fileSize = 0;
    std::optional<double> createdAt;
    double modifiedAt = 0;
    std::optional<QString> thumbnailPath;
    std::optional<double> thumbnailModifiedAt;
    std::optional<QString> fileHash;
    std::optional<QByteArray> perceptualFeature;
    std::optional<QString> exifJSON;
    double lastScannedAt = 0;

    // Identity for lists, grids and selections.
    const QString& id() const { return path; }

    bool operator==(const ImageRecord& other) const;
    bool operator!=(const ImageRecord& other) const { return !(*this == other); }

    size_t hash(size_t seed = 0) const;

    // Column names of the "images" table, in field order.
    static const QStringList& columnNames();

    // Every key is written; absent optionals become a null QVariant.
    QVariantMap encode() const;
    // Required keys must be present and non-null; unknown keys are ignored.
    static std::optional<ImageRecord> decode(const QVariantMap& fields);
};

size_t qHash(const ImageRecord& record, size_t seed = 0);

template <>
struct std::hash<ImageRecord> {
    size_t operator()(const ImageRecord& r) const noexcept { return r.hash(); }
};
