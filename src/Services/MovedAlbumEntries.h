#pragma once

#include "Services/FileOperations.h"

class DatabaseManager;

// Album entries follow the items a transfer moves, each as soon as it has
// left its place: a transfer cut off by a quit leaves them at the items as
// they lie. Only an item some album holds (or holds something under) costs
// a write. Errors are ignored: the files have moved either way. Runs on the
// transfer's thread.
class MovedAlbumEntries {
public:
    explicit MovedAlbumEntries(DatabaseManager* database) : m_database(database) {}

    // An item the transfer finished; a copy that left its source in place
    // changes nothing.
    void follow(const FileOperations::TransferredItem& item);

private:
    DatabaseManager* m_database;
};
