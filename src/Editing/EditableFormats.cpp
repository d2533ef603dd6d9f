/*
 * Judges a path by its last extension alone, without opening the file: "a.b.JPG" passes as "jpg",
 * a name without a dot fails.
 */
#include "Editing/EditableFormats.h"

#include <QFileInfo>
#include <QSet>

namespace EditableFormats {

bool supports(const QString& path)
{
    static const QSet<QString> extensions{
        QStringLiteral("jpg"),  QStringLiteral("jpeg"), QStringLiteral("png"),  QStringLiteral("heic"), QStringLiteral("heif"),
        QStringLiteral("webp"), QStringLiteral("tiff"), QStringLiteral("tif"),  QStringLiteral("bmp")};
    return extensions.contains(QFileInfo(path).suffix().toLower());
}

} // namespace EditableFormats
