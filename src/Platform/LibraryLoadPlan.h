#pragma once

#include "Platform/ElfLibraryFile.h"
#include "Platform/LoaderCache.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

// What the dynamic loader sees when a program asks it for a library: what
// is loaded already, and where it searches.
struct LoaderView {
    struct Loaded {
        QByteArray path;
        QByteArray soname;
        ElfLibraryFile::Identity identity;
    };
    QList<Loaded> loaded;
    // LD_LIBRARY_PATH, as the loader took it at start.
    QList<QByteArray> environmentFolders;
    // The program's own run paths, expanded: DT_RPATH (kept only without a
    // DT_RUNPATH) or DT_RUNPATH.
    QList<QByteArray> programRPath;
    QList<QByteArray> programRunPath;
    bool programNoDefaultFolders = false;
    // The loader's default folders, searched last.
    QList<QByteArray> systemFolders;
    // The glibc-hwcaps subfolders the loader searches in every folder,
    // best first ("glibc-hwcaps/x86-64-v3").
    QList<QByteArray> hwcapsSubfolders;
    // Older subfolders the loader also searches: the walk cannot order
    // them, so a folder holding one leaves the opening to the loader.
    QList<QByteArray> legacySubfolders;
    std::function<LoaderCache::Answer(const QByteArray& name)> cache;
    // The file `cache` was read from.
    QByteArray cacheFile;

    // This process's. `undecided` tells what of it cannot be known, if
    // anything: a walk then leaves the opening to the loader.
    static LoaderView current(QString* undecided);
    // The hwcaps subfolders this machine's loader uses, best first.
    static QList<QByteArray> nativeHwcapsSubfolders();
};

// The libraries the loader would open for one dlopen of `name`, found as
// the loader finds them (its order of search lists, DT_RPATH inherited
// along the loading chain, hwcaps subfolders, $ORIGIN, passing over files
// of another class or machine) by reading every file it would try, so that
// they can be opened one at a time, each by the path the loader would
// take, what it needs before it.
struct LibraryLoadPlan {
    enum class Outcome {
        // Every library is found and sound: open `steps`, then `library`.
        Ready,
        // A file the loader would come to would make it wait, fail or
        // fault: nothing is to be opened. `reason` names the file.
        Refused,
        // The walk cannot tell what the loader would do (`reason` says
        // why), or a name is not found: one ordinary dlopen of the name
        // is left to the loader, its search having been read first.
        LeftToLoader,
    };
    struct Step {
        QByteArray path;
        ElfLibraryFile::Identity identity;
    };
    // A file or folder the walk looked at, as it stood then (none: it was
    // missing or could not be looked at).
    struct Looked {
        QByteArray path;
        std::optional<ElfLibraryFile::Identity> identity;
    };
    // The most the walk reads of library names (counted as
    // ElfLibraryFile::kMostNameBytes is), all files together: libmpv's
    // whole tree reads some hundred kilobytes. A file that takes the walk
    // past it refuses the opening.
    static constexpr quint64 kMostNameBytes = quint64(8) << 20;
    Outcome outcome = Outcome::LeftToLoader;
    QString reason;
    // Deepest first; none already loaded.
    QList<Step> steps;
    // The library itself, by the path the loader would open (empty when
    // it is loaded already under another name).
    Step library;
    // Every file the walk tried and every folder it searched, each once:
    // when none has changed since, a new walk would come to the same end.
    QList<Looked> looked;

    // Whether every file and folder in `looked` is as it was.
    static bool unchanged(const QList<Looked>& looked);

    static LibraryLoadPlan make(const QByteArray& name, const LoaderView& view);
};
