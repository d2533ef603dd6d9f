#pragma once

#include <QHashFunctions>
#include <QString>

// A folder row of the sidebar tree; identity is the folder path.
struct FolderNode {
    QString path;

    const QString& id() const { return path; }
    bool operator==(const FolderNode& other) const { return path == other.path; }
    bool operator!=(const FolderNode& other) const { return path != other.path; }
};

inline size_t qHash(const FolderNode& node, size_t seed = 0)
{
    return qHash(node.path, seed);
}
