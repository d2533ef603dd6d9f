#pragma once

#include <QString>

#include <functional>

#include <sys/types.h>

// A replacement under the original's own name puts the original into the
// Trash and then renames the new file over the name; a kill between the two
// would leave in the Trash the original of a file that was never replaced,
// and putting it back would collide with that very file. While a
// replacement runs, a record of it lies in the state folder (flushed, and
// locked by its process); the next start reads what a killed one left.
namespace ReplacementJournal {

// $XDG_STATE_HOME/Lumvex/replacing, read at each call.
QString folder();

// One replacement's record, open and locked from begin() until finish() or
// the process ends.
class Entry {
public:
    Entry() = default;
    ~Entry();
    Entry(Entry&& other) noexcept;
    Entry& operator=(Entry&& other) noexcept;
    Entry(const Entry&) = delete;
    Entry& operator=(const Entry&) = delete;

    // Records that the file at `original`, the one with this device and
    // inode, is about to be replaced. Returns an errno when the record could
    // not be made, locked or written (the folder's own errno when it cannot
    // be made); the replacement then does not start. The record is created
    // and locked under the folder's lock, so the settling pass never finds
    // it unlocked while its process lives.
    static int begin(const QString& original, dev_t device, ino_t inode, Entry& entry);
    // Records where the Trash will hold the original, before it is there.
    int keptAt(const QString& trashed);
    // The replacement ended, replaced or put back: the record goes.
    void finish();

private:
    QString m_path;
    int m_fd = -1;
};

// Settles the records that killed processes left: where the original's name
// still holds the original itself, the Trash's link or copy of it (whole or
// cut short) and its record go (it was never replaced); where the name holds
// the new file, or is gone, the Trash keeps the original. Records still locked by a live process are left
// alone. Returns how many originals were taken back out of the Trash.
int reconcile();

// For tests: `lock` stands in for flock(2) on the folder's lock and on a
// new record (LOCK_NB in `operation` for the record); `writing` is called
// once a new record is locked, before its lines are written.
struct TestHooks {
    std::function<int(int fd, int operation)> lock;
    std::function<void(const QString& record)> writing;
};
void setTestHooks(TestHooks hooks);

} // namespace ReplacementJournal
