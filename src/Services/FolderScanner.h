#pragma once

#include "Models/ImageRecord.h"
#include "Utilities/Cancellation.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// Lists folders one level deep into file records and tells images and videos
// apart by extension. Stateless; callable from any thread.
namespace FolderScanner {

const QSet<QString>& supportedExtensions();
const QSet<QString>& videoExtensions();

// The 21 image extensions, or any extension whose MIME type is an image type.
bool isImageExtension(const QString& extension);
inline bool isVideoExtension(const QString& extension) { return videoExtensions().contains(extension); }

// Files of `folder`, one level deep, hidden entries skipped, sorted by name.
// A folder that cannot be listed gives an empty list.
std::vector<ImageRecord> scanFiles(const QString& folder);

// Immediate subfolders of `folder` as absolute paths, sorted by name.
QStringList subfolders(const QString& folder);

// Both lists of a folder from a single listing.
struct FolderContents {
    std::vector<ImageRecord> files;
    QStringList subfolders;
    // Entries left out because their names are not valid text: no action may
    // reach them through a decoded name that could belong to another entry.
    int unlistableCount = 0;
    // Names of the atomic writer's hidden temporaries found in the folder.
    QStringList ownTemporaries;
    // The token was cancelled: the lists are incomplete.
    bool cancelled = false;
    // The errno that kept the folder, or the rest of it, from being listed;
    // 0 when the listing was whole.
    int error = 0;
};

// How many entries a listing reads between looks at its cancellation token.
inline constexpr int kEntriesPerCancellationCheck = 1024;

FolderContents scanFolder(const QString& folder, const CancellationToken& token = CancellationToken::never());

// The record of one file; absent when its attributes cannot be read.
std::optional<ImageRecord> recordFor(const QString& path);

// Lower-cased extension of a file name, empty when there is none.
QString formatOf(const QString& filename);

// Seconds since 1970, with fraction.
double currentTime();

} // namespace FolderScanner
