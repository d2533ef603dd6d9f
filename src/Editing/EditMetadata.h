#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

// The metadata of an edited picture's source (EXIF with maker notes, GPS and
// dates; XMP; IPTC), turned into the block its output carries: orientation
// upright, no embedded EXIF thumbnail (it would show the old picture), pixel
// dimensions of the output. Colour profiles travel with the pixels instead.
class EditMetadata {
public:
    EditMetadata();

    // Reads what the source at the open descriptor `fd` holds; `exif`, `xmp`
    // and `iptc` (as a decoder found them) serve when the file's type is one
    // the metadata library cannot parse. Never throws; empty on failure.
    static EditMetadata read(int fd, const QByteArray& exif = {}, const QByteArray& xmp = {},
                             const QByteArray& iptc = {});

    bool isEmpty() const;

    // Writes the block for a `width` × `height` output into the finished file
    // at `path` (JPEG, PNG, WebP or TIFF), keeping what the encoder stored
    // there (image structure, colour profile). The reason on failure.
    std::optional<QString> writeInto(const QString& path, int width, int height) const;

    // The EXIF block alone, as TIFF-structured bytes, for savers that take it
    // as data (HEIC, AVIF). Empty when there is none.
    QByteArray exifBlock(int width, int height) const;

private:
    struct Data;
    std::shared_ptr<const Data> d;
};
