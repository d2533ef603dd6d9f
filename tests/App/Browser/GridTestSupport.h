/*
 * Builds image records, paths and a filled GridRules for grid tests, all under one made-up folder.
 * The helpers put the same prefix before a name, so the path from file() equals that of the
 * record() with the same name.
 */
#pragma once

#include "App/Browser/GridRules.h"
#include "Services/FolderScanner.h"

#include <QFileInfo>

namespace GridTestSupport {

// Records share one modification time unless a test passes its own.
inline ImageRecord record(const QString& name, double modifiedAt = 1000)
{
    ImageRecord r;
    r.path = QStringLiteral("/photos/") + name;
    r.filename = name;
    r.format = FolderScanner::formatOf(name);
    r.modifiedAt = modifiedAt;
    return r;
}

inline QString file(const QString& name)
{
    return QStringLiteral("/photos/") + name;
}

inline QString folder(const QString& name)
{
    return QStringLiteral("/photos/") + name;
}

// A grid of the folders and files named, in this order.
inline GridRules grid(const QStringList& folders, const QStringList& files)
{
    GridRules rules;
    QStringList folderPaths;
    for (const QString& f : folders)
        folderPaths << folder(f);
    QList<ImageRecord> records;
    for (const QString& f : files)
        records << record(f);
    rules.apply(folderPaths, records, 120);
    return rules;
}

} // namespace GridTestSupport
