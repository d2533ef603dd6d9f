#include "Utilities/MimeTypes.h"

#include <QHash>
#include <QMimeDatabase>
#include <QMutex>

namespace MimeTypes {

namespace {

bool isOfMedia(const QMimeType& type, QLatin1String media)
{
    if (!type.isValid())
        return false;
    if (type.name().startsWith(media))
        return true;
    const QStringList ancestors = type.allAncestors();
    for (const QString& a : ancestors) {
        if (a.startsWith(media))
            return true;
    }
    return false;
}

// Whether any MIME type registered for the extension is of `media` ("image/"
// or "video/"); cached per media and extension.
bool extensionIsOf(const QString& extension, QLatin1String media)
{
    if (extension.isEmpty())
        return false;
    static QMutex mutex;
    static QHash<QString, bool> cache;
    const QString key = media + extension;
    {
        QMutexLocker lock(&mutex);
        auto it = cache.constFind(key);
        if (it != cache.constEnd())
            return *it;
    }
    QMimeDatabase db;
    // Only the name decides: the file does not exist.
    const QList<QMimeType> types = db.mimeTypesForFileName(QStringLiteral("file.") + extension);
    const bool matches = std::any_of(types.cbegin(), types.cend(), [&](const QMimeType& t) { return isOfMedia(t, media); });
    QMutexLocker lock(&mutex);
    cache.insert(key, matches);
    return matches;
}

} // namespace

bool extensionIsImage(const QString& extension)
{
    return extensionIsOf(extension, QLatin1String("image/"));
}

bool extensionIsVideo(const QString& extension)
{
    return extensionIsOf(extension, QLatin1String("video/"));
}

} // namespace MimeTypes
