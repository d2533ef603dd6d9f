/*
 * Converts a URL to a local path, refusing it at the first failed check: scheme, host, text, then
 * absoluteness.
 */
#include "Utilities/FileUrl.h"

#include "Platform/PosixFile.h"

#include <QDir>

namespace FileUrl {

std::optional<QString> localPath(const QUrl& url)
{
    if (!url.isLocalFile())
        return std::nullopt;
    const QString host = url.host();
    if (!host.isEmpty() && host != QLatin1String("localhost"))
        return std::nullopt;
    // Decoded from the fully encoded form, so exactText() receives the name's own bytes.
    const QByteArray bytes = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
    const std::optional<QString> path = PosixFile::exactText(bytes);
    if (!path || path->contains(QChar::ReplacementCharacter) || !QDir::isAbsolutePath(*path))
        return std::nullopt;
    return QDir::cleanPath(*path);
}

} // namespace FileUrl
