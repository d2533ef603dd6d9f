#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <cstdint>

// The loader's cache of library names (/etc/ld.so.cache, as ldconfig
// writes it), read to answer where the loader takes a name from once its
// run paths and LD_LIBRARY_PATH hold none.
class LoaderCache {
public:
    struct Answer {
        enum class Kind { None, Path, Undecided };
        Kind kind = Kind::None;
        QByteArray path;
        // Why the cache cannot tell, in English.
        QString why;
    };

    // `flags`: the entry kind this machine's loader accepts (libc6 and its
    // architecture); zero where that is not known here, which leaves every
    // answer undecided. A missing file is an empty cache, as for the loader.
    static LoaderCache read(const QByteArray& path, int32_t flags);
    // The flags of this machine's loader, zero where not known here.
    static int32_t nativeFlags();

    // `hwcapsSubfolders`: the glibc-hwcaps subfolder names the loader uses
    // on this machine, best first.
    Answer find(const QByteArray& name, const QList<QByteArray>& hwcapsSubfolders) const;

private:
    struct Entry {
        int32_t flags = 0;
        QByteArray path;
        uint64_t hwcap = 0;
    };
    QString m_undecided;
    int32_t m_flags = 0;
    QHash<QByteArray, QList<Entry>> m_entries;
    QList<QByteArray> m_hwcapsNames;
};
