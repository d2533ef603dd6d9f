/*
 * Holds the clipboard in plain fields; each replacement goes through clear(), so files and a
 * picture are not held together and the count rises by exactly one.
 */
#include "App/MemoryPasteboard.h"

#include <QDir>

void MemoryPasteboard::writeFiles(const QStringList& paths, bool cut)
{
    clear();
    m_files = paths;
    m_cut = cut;
}

QStringList MemoryPasteboard::readFiles() const
{
    QStringList out;
    for (const QString& path : m_files) {
        // Relative paths are dropped on reading, not on writing, so files() still returns them.
        if (QDir::isAbsolutePath(path))
            out << QDir::cleanPath(path);
    }
    if (m_picture)
        out << QDir::cleanPath(m_picture->path);
    return out;
}

bool MemoryPasteboard::writePicture(const Picture& picture)
{
    if (!acceptsPictures)
        return false;
    clear();
    m_picture = picture;
    return true;
}

void MemoryPasteboard::clear()
{
    m_files.clear();
    m_cut = false;
    m_picture.reset();
    ++m_changeCount;
}

void MemoryPasteboard::changeFromOutside(const QStringList& paths)
{
    clear();
    m_files = paths;
}
