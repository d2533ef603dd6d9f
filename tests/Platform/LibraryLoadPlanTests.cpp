#include "Platform/LibraryLoadPlan.h"
#include "Platform/LoaderCache.h"
#include "Platform/MpvLibrary.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <dlfcn.h>
#include <elf.h>
#include <link.h>
#include <sys/auxv.h>
#include <sys/stat.h>
#include <unistd.h>

extern "C" const ElfW(Ehdr) __ehdr_start;

namespace {

// A shared library as small as the loader takes: one writable loadable
// segment over the whole file, its dynamic section naming what it needs.
struct WalkFixture {
    enum class Shape { Native, OtherClass, OtherMachine, OtherByteOrder };
    QByteArray soname;
    QList<QByteArray> needed;
    QByteArray runPath;
    QByteArray rPath;
    Shape shape = Shape::Native;
    // Bytes kept of the file; all when negative.
    qint64 keep = -1;
};

template <typename T>
void putField(QByteArray& image, quint64 offset, const T& value)
{
    std::memcpy(image.data() + offset, &value, sizeof value);
}

void writeWalkFixture(const QString& path, const WalkFixture& wanted)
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
    if (!wanted.soname.isEmpty())
        entry(DT_SONAME, text(wanted.soname));
    if (!wanted.runPath.isEmpty())
        entry(DT_RUNPATH, text(wanted.runPath));
    if (!wanted.rPath.isEmpty())
        entry(DT_RPATH, text(wanted.rPath));
    const int segmentCount = 3;
    const quint64 stringsAt = sizeof(ElfW(Ehdr)) + segmentCount * sizeof(ElfW(Phdr));
    const quint64 symbolsAt = (stringsAt + quint64(strings.size()) + 7) & ~quint64(7);
    const quint64 dynamicAt = symbolsAt + sizeof(ElfW(Sym));
    entry(DT_STRTAB, stringsAt);
    entry(DT_STRSZ, quint64(strings.size()));
    entry(DT_SYMTAB, symbolsAt);
    entry(DT_SYMENT, sizeof(ElfW(Sym)));
    entry(DT_NULL, 0);
    const quint64 dynamicSize = dynamic.size() * sizeof(ElfW(Dyn));
    const quint64 size = dynamicAt + dynamicSize;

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
    putField(image, sizeof(ElfW(Ehdr)), load);
    putField(image, sizeof(ElfW(Ehdr)) + sizeof(ElfW(Phdr)), dynamicSegment);
    putField(image, sizeof(ElfW(Ehdr)) + 2 * sizeof(ElfW(Phdr)), stack);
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

std::string walkLines(const QStringList& list)
{
    return list.join(QLatin1Char('\n')).toStdString();
}

struct WalkRun {
    QString outcome;
    QString reason;
    QStringList opens;
    QStringList loaderOpened;
    bool loaderFailed = false;
};

// The walk and, with `load`, the loader itself, in a process whose
// LD_LIBRARY_PATH is `libraryPath`.
WalkRun runWalkProbe(const QString& name, const QString& libraryPath, bool load)
{
    QProcess probe;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (libraryPath.isEmpty())
        environment.remove(QStringLiteral("LD_LIBRARY_PATH"));
    else
        environment.insert(QStringLiteral("LD_LIBRARY_PATH"), libraryPath);
    probe.setProcessEnvironment(environment);
    QStringList arguments{name};
    if (load)
        arguments << QStringLiteral("--load");
    probe.start(QStringLiteral(LIBRARY_WALK_PROBE), arguments);
    WalkRun run;
    if (!probe.waitForFinished(120000) || probe.exitCode() != 0) {
        probe.kill();
        probe.waitForFinished();
        run.outcome = QStringLiteral("probe did not finish: ") + QString::fromLocal8Bit(probe.readAllStandardError());
        return run;
    }
    const QStringList lines = QString::fromLocal8Bit(probe.readAllStandardOutput()).split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& line = lines[i];
        if (i == 0)
            run.outcome = line.section(QLatin1Char(' '), 1);
        else if (i == 1)
            run.reason = line;
        else if (line.startsWith(QLatin1String("opens ")))
            run.opens << line.mid(6);
        else if (line.startsWith(QLatin1String("loader failed")))
            run.loaderFailed = true;
        else if (line.startsWith(QLatin1String("loader ")))
            run.loaderOpened << line.mid(7);
    }
    return run;
}

} // namespace

// Library files and folders the loader meets in its search, each against
// what the walk opens, in its order: the loader's own choice where it
// would load them (the same files from the same paths), nothing and the
// file named where the loader would wait on it, fault or fail.
TEST(LibraryLoadPlan, OpensWhatTheLoaderOpensFromTheSamePaths)
{
    // What the loader does with one dlopen: open the walk's files, load
    // where the walk left it the opening, fail, or (not run) wait or fault.
    enum class Loader { SameFiles, Loads, Fails, NotRun };
    struct Case {
        const char* what;
        std::function<void(WalkTree&)> make;
        // LD_LIBRARY_PATH: folders of the tree.
        QStringList libraryPath;
        const char* outcome;
        // Opened, deepest first; or the file a refusal names.
        QStringList opens;
        QString refused;
        Loader loader;
        // What the loader opens where the walk left it the opening.
        QStringList loaderOpens = {};
    };
    using S = WalkFixture::Shape;
    const Case cases[] = {
        {"needs first, deepest first",
         [](WalkTree& t) {
             t.library("app/libwa.so.1", {{}, {"libwb.so.1", "libwc.so.1"}});
             t.library("app/libwb.so.1", {{}, {"libwc.so.1"}});
             t.library("app/libwc.so.1", {});
         },
         {"app"}, "ready", {"app/libwc.so.1", "app/libwb.so.1", "app/libwa.so.1"}, {}, Loader::SameFiles},
        {"LD_LIBRARY_PATH before the library's RUNPATH",
         [](WalkTree& t) {
             t.library("app/libwa.so.1", {{}, {"libwb.so.1"}, "@/run"});
             t.library("run/libwb.so.1", {});
             t.library("env/libwb.so.1", {});
         },
         {"app", "env"}, "ready", {"env/libwb.so.1", "app/libwa.so.1"}, {}, Loader::SameFiles},
        {"$ORIGIN in a RUNPATH, kept as the loader spells the path",
         [](WalkTree& t) {
             t.library("app/libwa.so.1", {{}, {"libwb.so.1"}, "$ORIGIN/../own"});
             t.library("own/libwb.so.1", {});
         },
         {"app"}, "ready", {"app/../own/libwb.so.1", "app/libwa.so.1"}, {}, Loader::SameFiles},
        {"a DT_RPATH serves the needs of what its library loads",
         [](WalkTree& t) {
             t.library("app/libwa.so.1", {{}, {"libwb.so.1"}, {}, "@/rpath"});
             t.library("app/libwb.so.1", {{}, {"libwc.so.1"}});
             t.library("rpath/libwc.so.1", {});
         },
         {"app"}, "ready", {"rpath/libwc.so.1", "app/libwb.so.1", "app/libwa.so.1"}, {}, Loader::SameFiles},
        {"a DT_RPATH beside a RUNPATH is ignored",
         [](WalkTree& t) {
             t.library("app/libwa.so.1", {{}, {"libwb.so.1"}, "@/run", "@/rpath"});
             t.library("rpath/libwb.so.1", {});
             t.library("run/libwb.so.1", {});
         },
         {"app"}, "ready", {"run/libwb.so.1", "app/libwa.so.1"}, {}, Loader::SameFiles},
        {"a RUNPATH does not serve the needs of what its library loads",
         [](WalkTree& t) {
             t.library("app/libwa.so.1", {{}, {"libwb.so.1"}, "@/run"});
             t.library("app/libwb.so.1", {{}, {"libwc.so.1"}});
             t.library("run/libwc.so.1", {});
         },
         {"app"}, "left", {}, {}, Loader::Fails},
        {"a glibc-hwcaps subfolder before its folder",
         [](WalkTree& t) {
             t.library("app/libwa.so.1", {{}, {"libwb.so.1"}});
             t.library("app/libwb.so.1", {});
             t.library("app/glibc-hwcaps/x86-64-v2/libwb.so.1", {});
         },
         {"app"}, "ready", {"app/glibc-hwcaps/x86-64-v2/libwb.so.1", "app/libwa.so.1"}, {}, Loader::SameFiles},
        {"another machine's library is passed over with its needs",
         [](WalkTree& t) {
             t.library("app/libwa.so.1", {{}, {"libwb.so.1"}});
             t.library("foreign/libwb.so.1", {{}, {"libwy.so.1"}, {}, {}, S::OtherMachine});
             t.library("foreign/libwy.so.1", {});
             t.library("app/libwb.so.1", {});
         },
         {"foreign", "app"}, "ready", {"app/libwb.so.1", "app/libwa.so.1"}, {}, Loader::SameFiles},
        {"another class's library is passed over",
         [](WalkTree& t) {
             t.library("app/libwa.so.1", {{}, {"libwb.so.1"}});
             t.library("foreign/libwb.so.1", {{}, {"libwy.so.1"}, {}, {}, S::OtherClass});
             t.library("foreign/libwy.so.1", {});
             t.library("app/libwb.so.1", {});
         },
         {"foreign", "app"}, "ready", {"app/libwb.so.1", "app/libwa.so.1"}, {}, Loader::SameFiles},
        {"a symlink loop ends the search of LD_LIBRARY_PATH",
         [](WalkTree& t) {
             t.library("app/libwa.so.1", {{}, {"libwb.so.1"}, "@/run"});
             t.symlink("loop/libwb.so.1", QStringLiteral("libwb.so.1"));
             t.library("later/libwb.so.1", {});
             t.library("run/libwb.so.1", {});
         },
         {"app", "loop", "later"}, "ready", {"run/libwb.so.1", "app/libwa.so.1"}, {}, Loader::SameFiles},
        {"a library that answers to another name would be searched for anew from its user alone",
         [](WalkTree& t) {
             t.library("app/libwa.so.1", {{}, {"libwb.so.1"}, {}, "@/rpath"});
             t.library("app/libwb.so.1", {{}, {"libwc.so"}});
             t.library("rpath/libwc.so", {"libwc.so.1"});
             t.library("later/libwc.so", {"libwc.so.1"});
         },
         {"app", "later"}, "left", {}, {}, Loader::Loads, {"app/libwa.so.1", "app/libwb.so.1", "rpath/libwc.so"}},
        {"a FIFO would hold the loader",
         [](WalkTree& t) {
             t.library("app/libwa.so.1", {{}, {"libwb.so.1"}});
             t.fifo("fifo/libwb.so.1");
             t.library("app/libwb.so.1", {});
         },
         {"fifo", "app"}, "refused", {}, "fifo/libwb.so.1", Loader::NotRun},
        {"a segment past the end would fault the loader",
         [](WalkTree& t) {
             t.library("app/libwa.so.1", {{}, {"libwb.so.1"}});
             t.library("cut/libwb.so.1", {{}, {}, {}, {}, S::Native, 300});
             t.library("app/libwb.so.1", {});
         },
         {"cut", "app"}, "refused", {}, "cut/libwb.so.1", Loader::NotRun},
        {"a file too short for a header",
         [](WalkTree& t) {
             t.library("app/libwa.so.1", {{}, {"libwb.so.1"}});
             t.library("cut/libwb.so.1", {{}, {}, {}, {}, S::Native, 40});
             t.library("app/libwb.so.1", {});
         },
         {"cut", "app"}, "refused", {}, "cut/libwb.so.1", Loader::Fails},
        {"another byte order",
         [](WalkTree& t) {
             t.library("app/libwa.so.1", {{}, {"libwb.so.1"}});
             t.library("swapped/libwb.so.1", {{}, {}, {}, {}, S::OtherByteOrder});
             t.library("app/libwb.so.1", {});
         },
         {"swapped", "app"}, "refused", {}, "swapped/libwb.so.1", Loader::Fails},
        {"a folder under a library's name",
         [](WalkTree& t) {
             t.library("app/libwa.so.1", {{}, {"libwb.so.1"}});
             t.folder("odd/libwb.so.1");
             t.library("app/libwb.so.1", {});
         },
         {"odd", "app"}, "refused", {}, "odd/libwb.so.1", Loader::Fails},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir temporary;
        ASSERT_TRUE(temporary.isValid());
        WalkTree tree(temporary.path());
        c.make(tree);
        QStringList folders;
        for (const QString& folder : c.libraryPath)
            folders << tree.path(folder);
        const WalkRun run = runWalkProbe(QStringLiteral("libwa.so.1"), folders.join(QLatin1Char(':')),
                                         c.loader != Loader::NotRun);
        EXPECT_EQ(run.outcome.toStdString(), c.outcome) << run.reason.toStdString();
        const auto inTree = [&tree](const QStringList& relative, bool sorted) {
            QStringList paths;
            for (const QString& path : relative)
                paths << tree.path(path);
            if (sorted)
                paths.sort();
            return walkLines(paths);
        };
        EXPECT_EQ(walkLines(run.opens), inTree(c.opens, false)) << run.reason.toStdString();
        const QString refused = run.outcome == QLatin1String("refused") ? run.reason.section(QLatin1Char(' '), 0, 0) : QString();
        EXPECT_EQ(refused.toStdString(), c.refused.isEmpty() ? std::string() : tree.path(c.refused).toStdString());
        QStringList loaded = run.loaderOpened;
        loaded.sort();
        EXPECT_EQ(walkLines(loaded), inTree(c.loader == Loader::SameFiles ? c.opens : c.loaderOpens, true));
        EXPECT_EQ(run.loaderFailed, c.loader == Loader::Fails);
    }
}

// libmpv's whole tree on this machine (its cache of names, its default
// folders, libraries that answer to another name than their file's).
TEST(LibraryLoadPlan, OpensLibmpvsTreeAsTheLoaderDoes)
{
    const WalkRun run = runWalkProbe(QString::fromLatin1(MpvLibrary::defaultName), {}, true);
    ASSERT_EQ(run.outcome.toStdString(), "ready") << run.reason.toStdString();
    EXPECT_GT(run.opens.size(), 10);
    QStringList walked = run.opens;
    QStringList loaded = run.loaderOpened;
    walked.sort();
    loaded.sort();
    EXPECT_EQ(walkLines(walked), walkLines(loaded));
}

// The glibc-hwcaps subfolders are the ones this machine's loader searches,
// in its order, as it lists them itself.
TEST(LibraryLoadPlan, SearchesTheLoadersHwcapsSubfolders)
{
    Dl_info loader{};
    ASSERT_NE(dladdr(reinterpret_cast<void*>(getauxval(AT_BASE)), &loader), 0);
    QProcess help;
    help.start(QString::fromLocal8Bit(loader.dli_fname), {QStringLiteral("--help")});
    ASSERT_TRUE(help.waitForFinished(30000));
    const QStringList lines = QString::fromLocal8Bit(help.readAllStandardOutput()).split(QLatin1Char('\n'));
    const qsizetype start = lines.indexOf(QStringLiteral("Subdirectories of glibc-hwcaps directories, in priority order:"));
    ASSERT_GE(start, 0);
    QList<QByteArray> searched;
    for (qsizetype i = start + 1; i < lines.size() && lines[i].startsWith(QLatin1String("  ")); ++i)
        if (lines[i].endsWith(QLatin1String("(supported, searched)")))
            searched << "glibc-hwcaps/" + lines[i].trimmed().section(QLatin1Char(' '), 0, 0).toLatin1();
    EXPECT_EQ(QByteArrayList(LoaderView::nativeHwcapsSubfolders()).join(' ').toStdString(), QByteArrayList(searched).join(' ').toStdString());
}

namespace {

struct CacheEntry {
    int32_t flags;
    QByteArray name;
    QByteArray path;
    uint64_t hwcap;
};

// A cache as ldconfig writes it: header, entries, strings, and the
// extension naming glibc-hwcaps subfolders.
QByteArray loaderCacheFile(const std::vector<CacheEntry>& entries, const QList<QByteArray>& hwcapsNames)
{
    QByteArray data("glibc-ld.so.cache1.1");
    data.resize(48, '\0');
    data[28] = 2; // little-endian
    const qsizetype entriesAt = data.size();
    data.resize(entriesAt + qsizetype(entries.size()) * 24, '\0');
    const auto string = [&data](const QByteArray& s) {
        const uint32_t at = uint32_t(data.size());
        data += s;
        data += '\0';
        return at;
    };
    for (size_t i = 0; i < entries.size(); ++i) {
        const qsizetype at = entriesAt + qsizetype(i) * 24;
        const uint32_t key = string(entries[i].name);
        const uint32_t value = string(entries[i].path);
        putField(data, at, entries[i].flags);
        putField(data, at + 4, key);
        putField(data, at + 8, value);
        putField(data, at + 16, entries[i].hwcap);
    }
    std::vector<uint32_t> names;
    for (const QByteArray& name : hwcapsNames)
        names.push_back(string(name));
    data.resize((data.size() + 3) & ~qsizetype(3), '\0');
    const uint32_t namesAt = uint32_t(data.size());
    for (const uint32_t name : names)
        data.append(reinterpret_cast<const char*>(&name), sizeof name);
    const uint32_t extensionAt = uint32_t(data.size());
    const uint32_t extension[] = {0xeaa42174, 1, 1, 0, namesAt, uint32_t(names.size() * 4)};
    data.append(reinterpret_cast<const char*>(extension), sizeof extension);
    putField(data, 20, uint32_t(entries.size()));
    putField(data, 32, extensionAt);
    return data;
}

} // namespace

// The cache's answer: the best glibc-hwcaps entry the machine uses, else the
// first plain entry of this machine's kind; entries it cannot weigh leave
// the opening to the loader.
TEST(LibraryLoadPlan, TakesTheCachesEntryTheLoaderTakes)
{
    const int32_t native = 0x0303;
    const uint64_t named = uint64_t(1) << 62;
    struct Case {
        const char* what;
        std::vector<CacheEntry> entries;
        QList<QByteArray> used;
        LoaderCache::Answer::Kind kind;
        QByteArray path;
    };
    const Case cases[] = {
        {"plain entry", {{native, "libq.so.1", "/p/libq.so.1", 0}}, {"x86-64-v2"}, LoaderCache::Answer::Kind::Path, "/p/libq.so.1"},
        {"another kind's entry is skipped",
         {{0x0003, "libq.so.1", "/lib32/libq.so.1", 0}, {native, "libq.so.1", "/p/libq.so.1", 0}},
         {},
         LoaderCache::Answer::Kind::Path,
         "/p/libq.so.1"},
        {"the best used subfolder wins over the plain entry",
         {{native, "libq.so.1", "/p/glibc-hwcaps/x86-64-v2/libq.so.1", named | 1},
          {native, "libq.so.1", "/p/glibc-hwcaps/x86-64-v3/libq.so.1", named | 0},
          {native, "libq.so.1", "/p/libq.so.1", 0}},
         {"x86-64-v3", "x86-64-v2"},
         LoaderCache::Answer::Kind::Path,
         "/p/glibc-hwcaps/x86-64-v3/libq.so.1"},
        {"a subfolder the machine does not use",
         {{native, "libq.so.1", "/p/glibc-hwcaps/x86-64-v3/libq.so.1", named | 0}, {native, "libq.so.1", "/p/libq.so.1", 0}},
         {"x86-64-v2"},
         LoaderCache::Answer::Kind::Path,
         "/p/libq.so.1"},
        {"an old hwcap entry", {{native, "libq.so.1", "/p/tls/libq.so.1", 2}}, {}, LoaderCache::Answer::Kind::Undecided, {}},
        {"no entry", {{native, "libr.so.1", "/p/libr.so.1", 0}}, {}, LoaderCache::Answer::Kind::None, {}},
    };
    QTemporaryDir temporary;
    ASSERT_TRUE(temporary.isValid());
    const QString path = temporary.filePath(QStringLiteral("ld.so.cache"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(loaderCacheFile(c.entries, {"x86-64-v3", "x86-64-v2"}));
        file.close();
        const LoaderCache::Answer answer = LoaderCache::read(QFile::encodeName(path), native).find("libq.so.1", c.used);
        EXPECT_EQ(int(answer.kind), int(c.kind)) << answer.why.toStdString();
        EXPECT_EQ(answer.path.toStdString(), c.path.toStdString());
    }
    // A cache cut short, or not one, cannot tell; a missing one is empty.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(loaderCacheFile({{native, "libq.so.1", "/p/libq.so.1", 0}}, {}).left(60));
    file.close();
    EXPECT_EQ(LoaderCache::read(QFile::encodeName(path), native).find("libq.so.1", {}).kind,
              LoaderCache::Answer::Kind::Undecided);
    EXPECT_EQ(LoaderCache::read(QFile::encodeName(temporary.filePath(QStringLiteral("none"))), native)
                  .find("libq.so.1", {})
                  .kind,
              LoaderCache::Answer::Kind::None);
}
