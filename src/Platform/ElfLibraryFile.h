#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

#include <sys/types.h>

// One shared library file as the dynamic loader judges it when its search
// comes to it, read without ever waiting on the file (opened non-blocking,
// anything but a regular file refused) and without mapping it: every field
// is copied out of what was read and checked against the file's size.
class ElfLibraryFile {
public:
    enum class Verdict {
        // The loader would load it; its needs and run paths are read.
        Usable,
        // The loader would pass over it and search on: missing or not
        // readable (ENOENT, EACCES), or built for another class or machine.
        PassedOver,
        // Opening failed otherwise (a symlink loop, a name too long): the
        // loader leaves the rest of that search list.
        EndsList,
        // The loader would fail, wait for ever or fault on it.
        Refused,
    };

    // Where the file stands, to see that it has not changed before the
    // loader opens it.
    struct Identity {
        dev_t device = 0;
        ino_t inode = 0;
        qint64 size = 0;
        qint64 modifiedNs = 0;
        qint64 changedNs = 0;
        bool operator==(const Identity&) const = default;
    };

    // The most its names (what it needs, its own, its run path) may hold
    // together, each also counted at kNameCost for keeping it: far above
    // any real library's few kilobytes, and a bound on what a file made to
    // fill memory can make a reader keep. A file past it is refused.
    static constexpr quint64 kMostNameBytes = quint64(1) << 20;
    static constexpr quint64 kNameCost = 32;

    static ElfLibraryFile read(const QByteArray& path);
    // The identity of the file now at `path`, following links; none when it
    // cannot be looked at.
    static std::optional<Identity> identityOf(const QByteArray& path);

    Verdict verdict = Verdict::PassedOver;
    // Why the file is passed over or refused, in English, without its path.
    QString reason;
    Identity identity;

    QByteArray soname;
    QList<QByteArray> needed;
    // DT_RUNPATH, else DT_RPATH (the loader ignores DT_RPATH beside a
    // DT_RUNPATH), unexpanded.
    std::optional<QByteArray> runPath;
    std::optional<QByteArray> rPath;
    // What its names took, counted as kMostNameBytes is.
    quint64 nameBytes = 0;
    // DF_1_NODEFLIB: the loader skips its cache and default folders for it.
    bool noDefaultFolders = false;
    // DT_AUXILIARY or DT_FILTER: the loader opens more than DT_NEEDED names.
    bool filters = false;
};
