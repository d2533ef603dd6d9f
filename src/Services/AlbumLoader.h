#pragma once

#include "Models/AlbumItem.h"
#include "Models/ImageRecord.h"
#include "Platform/RemovableMedia.h"

#include <optional>
#include <vector>

class DatabaseManager;

// Turns an album's entries into file records, telling apart files that are
// gone (missing) and files on a removable volume that is not mounted
// (offline). Files renamed outside the program are re-found by bookmark and
// their new paths saved. Reads the disk: never call it on the main thread.
namespace AlbumLoader {

struct Result {
    std::vector<ImageRecord> records;
    std::vector<AlbumItem> missing;
    int offline = 0;
};

// Never throws; an album that cannot be read gives an empty result.
Result load(qint64 albumID, DatabaseManager& database);
// Same, with the removable-media roots given (tests).
Result load(qint64 albumID, DatabaseManager& database, const RemovableMedia::Roots& media);

} // namespace AlbumLoader
