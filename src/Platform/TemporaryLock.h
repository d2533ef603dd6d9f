#pragma once

#include <QString>

// The writer's claim on one of its hidden temporaries (a file, or the top
// folder of a copied tree): an exclusive flock, held from the moment the item
// is made until it has its name or is gone. The kernel drops it when the
// process dies, so a scan can tell a temporary a live writer still fills
// from one a killed writer left, whatever its age.
class TemporaryLock {
public:
    TemporaryLock() = default;
    ~TemporaryLock();
    TemporaryLock(TemporaryLock&& other) noexcept;
    TemporaryLock& operator=(TemporaryLock&& other) noexcept;
    TemporaryLock(const TemporaryLock&) = delete;
    TemporaryLock& operator=(const TemporaryLock&) = delete;

    // Claims the item just made at `path`, open at `fd` (kept open by the
    // lock through a duplicate; the caller may close its own). Waits a moment
    // for a scan that is looking at the item right now. False, with nothing held,
    // when the item was removed meanwhile (by a scan that found it before the
    // claim): the caller makes a new one. A file system without flock gives
    // a lock that holds nothing, and the scans of such a folder go by age.
    static bool claim(int fd, TemporaryLock& lock);
    // The same for an item made by name (a folder): opened without following
    // links.
    static bool claim(const QString& path, TemporaryLock& lock);

    bool isHeld() const { return m_fd >= 0; }
    void release();

    // What a scan finds of the item `name` in the folder open at `dirFd`.
    enum class State {
        held,     // a live process holds it
        free,     // nobody holds it: it was left behind
        unknown,  // it cannot be opened or the file system has no flock
    };
    // When `free`, the item stays claimed by `scan` until the scan releases
    // it, so no writer can take it back meanwhile; `scan` also checks that
    // the name still leads to the claimed item.
    static State probe(int dirFd, const char* name, TemporaryLock& scan);

private:
    explicit TemporaryLock(int fd) : m_fd(fd) {}
    int m_fd = -1;
};
