#include "Utilities/MimeTypes.h"

#include <QHash>
#include <QMimeDatabase>
#include <QMutex>

namespace MimeTypes {

namespace {

bool isImageMime(const QMimeType& type)
{
    if (!type.isValid())
        return false;
    if (type.name().startsWith(QLatin1String("image/")))
        return true;
    const QStringList ancestors = type.allAncestors();
    for (const QString& a : ancestors) {
        if (a.startsWith(QLatin1String("image/")))
            return true;
    }
    return false;
}

} // namespace

bool extensionIsImage(const QString& extension)
{
    if (extension.isEmpty())
        return false;
    static QMutex mutex;
    static QHash<QString, bool> cache;
    {
        QMutexLocker lock(&mutex);
        auto it = cache.constFind(extension);
        if (it != cache.constEnd())
            return *it;
    }
    QMimeDatabase db;
    // Only the name decides: the file does not exist.
    const QList<QMimeType> types = db.mimeTypesForFileName(QStringLiteral("file.") + extension);
    bool image = false;
    for (const QMimeType& t : types) {
        if (isImageMime(t)) {
            image = true;
            break;
        }
    }
    QMutexLocker lock(&mutex);
    cache.insert(extension, image);
    return image;
}

} // namespace MimeTypes
