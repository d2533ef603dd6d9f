/*
 * Opens a file once and tells its format from its first bytes, with the suffix as a hint; readAll
 * later reads through that same open file.
 */
#include "Utilities/ImageInput.h"

#include <QFileInfo>

std::optional<ImageInput> ImageInput::open(const QString& path, int* openError)
{
    ImageInput input;
    input.m_file = ReadOnlyFile::open(path);
    if (openError)
        *openError = input.m_file.openError();
    if (!input.m_file.isOpen())
        return std::nullopt;
    const QByteArray head = input.m_file.readAt(0, ImageSniffer::kHeadBytes);
    input.m_format = ImageSniffer::sniff(head, QFileInfo(path).suffix().toLower());
    // Sniffed again without the suffix, so the answer rests on content alone.
    input.m_tiffStructured = ImageSniffer::sniff(head, QString()) == ImageFormat::Tiff;
    if (input.m_format == ImageFormat::Unknown)
        return std::nullopt;
    input.m_path = path;
    return input;
}

std::optional<QByteArray> ImageInput::readAll(qint64 limit) const
{
    if (size() > limit)
        return std::nullopt;
    QByteArray bytes = m_file.readAt(0, size());
    // A short read gives nothing rather than a cut-off image.
    if (bytes.size() != size())
        return std::nullopt;
    return bytes;
}
