#pragma once

#include "Platform/ReadOnlyFile.h"
#include "Utilities/ImageSniffer.h"

#include <QString>

#include <optional>

// An image file opened by us and its format told by content. Every decoder
// takes one of these instead of a name: libraries never parse file names for
// options, and a file that is no image of ours never reaches a loader.
class ImageInput {
public:
    // Nothing when the path is no readable regular file or its content is no
    // image format we decode; `openError` then holds why the file did not
    // open (the system's error number), or 0 when it opened.
    static std::optional<ImageInput> open(const QString& path, int* openError = nullptr);

    const QString& path() const { return m_path; }
    ImageFormat format() const { return m_format; }
    const ReadOnlyFile& file() const { return m_file; }
    int descriptor() const { return m_file.descriptor(); }
    qint64 size() const { return m_file.size(); }
    // Laid out as a TIFF (as most camera RAW formats are): when LibRaw cannot
    // read such a file, its first TIFF image still can be.
    bool isTiffStructured() const { return m_tiffStructured; }

    // The whole file, or nothing when it is larger than `limit` bytes.
    std::optional<QByteArray> readAll(qint64 limit) const;

private:
    QString m_path;
    ReadOnlyFile m_file;
    ImageFormat m_format = ImageFormat::Unknown;
    bool m_tiffStructured = false;
};
