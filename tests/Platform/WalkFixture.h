#pragma once

// Library files for the walk's and the trial's tests: hand-made shared
// libraries as small as the loader takes, laid out in folder trees.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QString>

#include <cstring>
#include <vector>

#include <elf.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

extern "C" const ElfW(Ehdr) __ehdr_start;

// A shared library as small as the loader takes: one writable loadable
// segment over the whole file, its dynamic section naming what it needs.
struct WalkFixture {
    // WildNeeded: a needed name far past the strings, which the loader reads
    // wherever it points.
    enum class Shape { Native, OtherClass, OtherMachine, OtherByteOrder, WildNeeded };
    QByteArray soname;
    QList<QByteArray> needed;
    QByteArray runPath;
    QByteArray rPath;
    Shape shape = Shape::Native;
    // Bytes kept of the file; all when negative.
    qint64 keep = -1;
    // That many more DT_NEEDED entries, all naming one name of `longLength`
    // bytes that ends the file without a NUL (the zeros the loader maps
    // after the file's part of the segment end it).
    int longNeeded = 0;
    qint64 longLength = 0;
    // That many more loadable segments ahead of the one over the file,
    // each a page of zeros far above it.
    int farSegments = 0;
};

template <typename T>
inline void putField(QByteArray& image, quint64 offset, const T& value)
{
    std::memcpy(image.data() + offset, &value, sizeof value);
}

inline void writeWalkFixture(const QString& path, const WalkFixture& wanted)
{
    QByteArray strings(1, '\0');
    const auto text = [&strings](const QByteArray& s) {
        const quint64 at = quint64(strings.size());
        strings += s;
        strings += '\0';
        return at;
    };
    std::vector<ElfW(Dyn)> dynamic;
    const auto entry = [&dynamic](ElfW(Sxword) tag, ElfW(Xword) value) {
        ElfW(Dyn) d{};
        d.d_tag = tag;
        d.d_un.d_val = value;
        dynamic.push_back(d);
    };
    for (const QByteArray& need : wanted.needed)
        entry(DT_NEEDED, text(need));
    if (wanted.shape == WalkFixture::Shape::WildNeeded)
        entry(DT_NEEDED, quint64(1) << 40);
    const size_t firstLong = dynamic.size();
    for (int i = 0; i < wanted.longNeeded; ++i)
        entry(DT_NEEDED, 0);
    if (!wanted.soname.isEmpty())
        entry(DT_SONAME, text(wanted.soname));
    if (!wanted.runPath.isEmpty())
        entry(DT_RUNPATH, text(wanted.runPath));
    if (!wanted.rPath.isEmpty())
        entry(DT_RPATH, text(wanted.rPath));
    const int segmentCount = 3 + wanted.farSegments;
    const quint64 stringsAt = sizeof(ElfW(Ehdr)) + segmentCount * sizeof(ElfW(Phdr));
    const quint64 symbolsAt = (stringsAt + quint64(strings.size()) + 7) & ~quint64(7);
    const quint64 dynamicAt = symbolsAt + sizeof(ElfW(Sym));
    entry(DT_STRTAB, stringsAt);
    entry(DT_STRSZ, quint64(strings.size()));
    entry(DT_SYMTAB, symbolsAt);
    entry(DT_SYMENT, sizeof(ElfW(Sym)));
    entry(DT_NULL, 0);
    const quint64 dynamicSize = dynamic.size() * sizeof(ElfW(Dyn));
    const quint64 longAt = dynamicAt + dynamicSize;
    for (int i = 0; i < wanted.longNeeded; ++i)
        dynamic[firstLong + size_t(i)].d_un.d_val = longAt - stringsAt;
    const quint64 size = longAt + quint64(wanted.longNeeded > 0 ? wanted.longLength : 0);

    QByteArray image(qsizetype(size), '\0');
    ElfW(Ehdr) header{};
    std::memcpy(header.e_ident, __ehdr_start.e_ident, EI_NIDENT);
    if (wanted.shape == WalkFixture::Shape::OtherClass)
        header.e_ident[EI_CLASS] = __ehdr_start.e_ident[EI_CLASS] == ELFCLASS64 ? ELFCLASS32 : ELFCLASS64;
    if (wanted.shape == WalkFixture::Shape::OtherByteOrder)
        header.e_ident[EI_DATA] = __ehdr_start.e_ident[EI_DATA] == ELFDATA2LSB ? ELFDATA2MSB : ELFDATA2LSB;
    header.e_type = ET_DYN;
    header.e_machine = wanted.shape != WalkFixture::Shape::OtherMachine ? __ehdr_start.e_machine
        : __ehdr_start.e_machine == EM_AARCH64                        ? EM_X86_64
                                                                      : EM_AARCH64;
    header.e_version = EV_CURRENT;
    header.e_phoff = sizeof(ElfW(Ehdr));
    header.e_ehsize = sizeof(ElfW(Ehdr));
    header.e_phentsize = sizeof(ElfW(Phdr));
    header.e_phnum = segmentCount;
    putField(image, 0, header);
    ElfW(Phdr) load{};
    load.p_type = PT_LOAD;
    load.p_flags = PF_R | PF_W;
    load.p_filesz = load.p_memsz = size;
    if (wanted.longNeeded > 0) {
        load.p_memsz = size + 0x1000;
        std::memset(image.data() + longAt, 'n', size_t(size - longAt));
    }
    load.p_align = 0x1000;
    ElfW(Phdr) dynamicSegment{};
    dynamicSegment.p_type = PT_DYNAMIC;
    dynamicSegment.p_flags = PF_R | PF_W;
    dynamicSegment.p_offset = dynamicSegment.p_vaddr = dynamicSegment.p_paddr = dynamicAt;
    dynamicSegment.p_filesz = dynamicSegment.p_memsz = dynamicSize;
    dynamicSegment.p_align = 8;
    ElfW(Phdr) stack{};
    stack.p_type = PT_GNU_STACK;
    stack.p_flags = PF_R | PF_W;
    stack.p_align = 16;
    for (int i = 0; i < wanted.farSegments; ++i) {
        ElfW(Phdr) far{};
        far.p_type = PT_LOAD;
        far.p_flags = PF_R;
        far.p_vaddr = far.p_paddr = (quint64(1) << 40) + quint64(i) * 0x1000;
        far.p_memsz = 0x1000;
        far.p_align = 0x1000;
        putField(image, sizeof(ElfW(Ehdr)) + quint64(i) * sizeof(ElfW(Phdr)), far);
    }
    const quint64 ownAt = sizeof(ElfW(Ehdr)) + quint64(wanted.farSegments) * sizeof(ElfW(Phdr));
    putField(image, ownAt, load);
    putField(image, ownAt + sizeof(ElfW(Phdr)), dynamicSegment);
    putField(image, ownAt + 2 * sizeof(ElfW(Phdr)), stack);
    std::memcpy(image.data() + stringsAt, strings.constData(), size_t(strings.size()));
    std::memcpy(image.data() + dynamicAt, dynamic.data(), dynamicSize);
    if (wanted.keep >= 0)
        image.truncate(wanted.keep);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(image), image.size());
}

// The folder tree of one case, under a temporary folder.
class WalkTree {
public:
    explicit WalkTree(const QString& root)
        : m_root(root)
    {
    }
    QString path(const QString& relative) const { return m_root + QLatin1Char('/') + relative; }
    // "@" in a run path stands for the tree's folder.
    void library(const QString& relative, WalkFixture wanted)
    {
        wanted.runPath.replace('@', QFile::encodeName(m_root));
        wanted.rPath.replace('@', QFile::encodeName(m_root));
        if (wanted.soname.isEmpty())
            wanted.soname = QFile::encodeName(QFileInfo(relative).fileName());
        writeWalkFixture(path(relative), wanted);
    }
    void fifo(const QString& relative)
    {
        QDir().mkpath(QFileInfo(path(relative)).absolutePath());
        ASSERT_EQ(::mkfifo(QFile::encodeName(path(relative)).constData(), 0600), 0);
    }
    void symlink(const QString& relative, const QString& target)
    {
        QDir().mkpath(QFileInfo(path(relative)).absolutePath());
        ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(path(relative)).constData()), 0);
    }
    void folder(const QString& relative) { ASSERT_TRUE(QDir().mkpath(path(relative))); }

private:
    QString m_root;
};

