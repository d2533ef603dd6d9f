/*
 * Packs a folder path into prefixed UTF-8 bytes for a drag and accepts only such bytes back.
 */
#include "App/Sidebar/PinnedFolderDrag.h"

#include <QDir>
#include <QStringDecoder>

namespace PinnedFolderDrag {

QByteArray encode(const QString& folder)
{
    return (prefix + folder).toUtf8();
}

std::optional<QString> decode(const QByteArray& bytes)
{
    // Stateless makes a sequence cut off at the end count as an error instead of waiting for more
    // bytes.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    if (utf8.hasError() || !text.startsWith(prefix))
        return std::nullopt;
    const QString path = text.mid(prefix.size());
    if (path.isEmpty() || !QDir::isAbsolutePath(path))
        return std::nullopt;
    return path;
}

} // namespace PinnedFolderDrag
