/*
 * Compares the library walk with the dynamic loader it has to predict. The first two tests start a
 * probe process that walks a library's needs and, when asked, lets the real loader open the same
 * library; runWalkProbe turns the printed lines into a WalkRun, and the files of both are
 * compared. A separate process is needed because LD_LIBRARY_PATH is read at process start and a
 * load would stay in the test program. The other two check what the walk's search rests on: the
 * glibc-hwcaps subfolders, against the loader's own help text, and the loader cache, against small
 * cache files built here byte by byte.
 */
#include "Platform/LibraryLoadPlan.h"
#include "Platform/LoaderCache.h"
#include "Platform/MpvLibrary.h"
#include "WalkFixture.h"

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

// One path per line in a std::string, so that a failed comparison prints readable lists.
std::string walkLines(const QStringList& list)
{
    return list.join(QLatin1Char('\n')).toStdString();
}

// What one probe printed. The walk's files keep their order, which the tests check; a run that did
// not finish has only an outcome, and its empty lists are then no result.
struct WalkRun {
    QString outcome;
    // The probe's second line, whole. For a refusal its first word is the path of the refused
    // file.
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
    // The environment is a copy of the test's own, so a LD_LIBRARY_PATH set there must be taken
    // out, or its folders would join the search.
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
    // A probe that hangs or ends with an error becomes an outcome no case expects, with its error
    // output as the text, so the caller's comparison fails and shows why. The kill matters after a
    // timeout; on a finished process it does nothing.
    if (!probe.waitForFinished(120000) || probe.exitCode() != 0) {
        probe.kill();
        probe.waitForFinished();
        run.outcome = QStringLiteral("probe did not finish: ") + QString::fromLocal8Bit(probe.readAllStandardError());
        return run;
    }
    const QStringList lines = QString::fromLocal8Bit(probe.readAllStandardOutput()).split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& line = lines[i];
        // The first two lines are told by position, the rest by prefix. "loader failed" has to be
        // tested before "loader ", which it also begins with, or a failure would be kept as an
        // opened file.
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
    // One tree of libraries and what both sides make of it. Every tree starts at libwa.so.1, the
    // name the probe is given.
    struct Case {
        const char* what;
        std::function<void(WalkTree&)> make;
        // LD_LIBRARY_PATH: folders of the tree.
        QStringList libraryPath;
        // "ready" when the walk can open all files itself, "left" when it leaves the opening to
        // the loader, "refused" when a file in the way must not be opened.
        const char* outcome;
        // Opened, deepest first; or the file a refusal names.
        QStringList opens;
        QString refused;
        Loader loader;
        // What the loader opens where the walk left it the opening.
        QStringList loaderOpens = {};
    };
    using S = WalkFixture::Shape;
    // The braces after a library's path hold, in order, the name it answers to, its needs, its
    // RUNPATH, its DT_RPATH, its shape and the length it is cut to. "@" stands for the tree's
    // root.
    const Case cases[] = {
        {"needs first, deepest first",
         [](WalkTree& t) {
             // libwc.so.1 is needed twice but listed once, ahead of both its users: when
             // libwb.so.1 is opened, its need is already met.
             t.library("app/libwa.so.1", {{}, {"libwb.so.1", "libwc.so.1"}});
             t.library("app/libwb.so.1", {{}, {"libwc.so.1"}});
             t.library("app/libwc.so.1", {});
         },
         {"app"}, "ready", {"app/libwc.so.1", "app/libwb.so.1", "app/libwa.so.1"}, {}, Loader::SameFiles},
        {"LD_LIBRARY_PATH before the library's RUNPATH",
         [](WalkTree& t) {
             // Both run and env hold a libwb.so.1. The one in env wins because the loader turns to
             // RUNPATH after LD_LIBRARY_PATH.
             t.library("app/libwa.so.1", {{}, {"libwb.so.1"}, "@/run"});
             t.library("run/libwb.so.1", {});
             t.library("env/libwb.so.1", {});
         },
         {"app", "env"}, "ready", {"env/libwb.so.1", "app/libwa.so.1"}, {}, Loader::SameFiles},
        {"$ORIGIN in a RUNPATH, kept as the loader spells the path",
         [](WalkTree& t) {
             // Paths are compared as text, so the ".." must survive: a walk that tidied the path
             // to own/libwb.so.1 would fail here.
             t.library("app/libwa.so.1", {{}, {"libwb.so.1"}, "$ORIGIN/../own"});
             t.library("own/libwb.so.1", {});
         },
         {"app"}, "ready", {"app/../own/libwb.so.1", "app/libwa.so.1"}, {}, Loader::SameFiles},
        {"a DT_RPATH serves the needs of what its library loads",
         [](WalkTree& t) {
             // libwb.so.1 has no search path of its own. The loader also tries the DT_RPATH of the
             // library that brought it in, and so finds libwc.so.1.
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
             // The counterpart of the DT_RPATH case: libwc.so.1 lies only in a folder that
             // libwa.so.1's RUNPATH names, and that serves libwa.so.1's direct needs alone. The
             // walk finds no file and the loader fails too.
             t.library("app/libwa.so.1", {{}, {"libwb.so.1"}, "@/run"});
             t.library("app/libwb.so.1", {{}, {"libwc.so.1"}});
             t.library("run/libwc.so.1", {});
         },
         {"app"}, "left", {}, {}, Loader::Fails},
        {"a glibc-hwcaps subfolder before its folder",
         [](WalkTree& t) {
             // Holds on a machine whose loader searches x86-64-v2; elsewhere the plain
             // app/libwb.so.1 would be the right answer.
             t.library("app/libwa.so.1", {{}, {"libwb.so.1"}});
             t.library("app/libwb.so.1", {});
             t.library("app/glibc-hwcaps/x86-64-v2/libwb.so.1", {});
         },
         {"app"}, "ready", {"app/glibc-hwcaps/x86-64-v2/libwb.so.1", "app/libwa.so.1"}, {}, Loader::SameFiles},
        {"another machine's library is passed over with its needs",
         [](WalkTree& t) {
             // The foreign libwb.so.1 needs libwy.so.1, which is there to be found. Its absence
             // from the expected files shows that the needs of a passed-over library are not
             // followed.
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
             // The link points to itself, so opening it fails with an error other than "not
             // found". The loader then gives up the rest of LD_LIBRARY_PATH, never reaching later,
             // and goes on with the RUNPATH.
             t.library("app/libwa.so.1", {{}, {"libwb.so.1"}, "@/run"});
             t.symlink("loop/libwb.so.1", QStringLiteral("libwb.so.1"));
             t.library("later/libwb.so.1", {});
             t.library("run/libwb.so.1", {});
         },
         {"app", "loop", "later"}, "ready", {"run/libwb.so.1", "app/libwa.so.1"}, {}, Loader::SameFiles},
        {"a library that answers to another name would be searched for anew from its user alone",
         [](WalkTree& t) {
             // libwb.so.1 asks for libwc.so, but that file answers to libwc.so.1, so opening it
             // beforehand would not meet the need. Opened on its own, libwb.so.1 would lack
             // libwa.so.1's DT_RPATH and get later/libwc.so instead of rpath/libwc.so. The walk
             // therefore leaves the whole load to the loader.
             t.library("app/libwa.so.1", {{}, {"libwb.so.1"}, {}, "@/rpath"});
             t.library("app/libwb.so.1", {{}, {"libwc.so"}});
             t.library("rpath/libwc.so", {"libwc.so.1"});
             t.library("later/libwc.so", {"libwc.so.1"});
         },
         {"app", "later"}, "left", {}, {}, Loader::Loads, {"app/libwa.so.1", "app/libwb.so.1", "rpath/libwc.so"}},
        {"a FIFO would hold the loader",
         [](WalkTree& t) {
             // Opening a FIFO for reading waits for a writer, and none comes. The good copy in app
             // does not help, since the loader meets the FIFO first.
             t.library("app/libwa.so.1", {{}, {"libwb.so.1"}});
             t.fifo("fifo/libwb.so.1");
             t.library("app/libwb.so.1", {});
         },
         {"fifo", "app"}, "refused", {}, "fifo/libwb.so.1", Loader::NotRun},
        {"a segment past the end would fault the loader",
         [](WalkTree& t) {
             // 300 bytes keep the header but not all that the segments claim. Touching a mapped
             // page past the file's end raises SIGBUS, so the loader is not run.
             t.library("app/libwa.so.1", {{}, {"libwb.so.1"}});
             t.library("cut/libwb.so.1", {{}, {}, {}, {}, S::Native, 300});
             t.library("app/libwb.so.1", {});
         },
         {"cut", "app"}, "refused", {}, "cut/libwb.so.1", Loader::NotRun},
        {"a file too short for a header",
         [](WalkTree& t) {
             // A 64-bit ELF header takes 64 bytes and 40 are left. The loader reports this as an
             // error instead of faulting, so it can be run and must fail.
             t.library("app/libwa.so.1", {{}, {"libwb.so.1"}});
             t.library("cut/libwb.so.1", {{}, {}, {}, {}, S::Native, 40});
             t.library("app/libwb.so.1", {});
         },
         {"cut", "app"}, "refused", {}, "cut/libwb.so.1", Loader::Fails},
        {"another byte order",
         [](WalkTree& t) {
             // Unlike another machine or class, a foreign byte order is not passed over: the
             // loader stops with an error though app holds a good copy.
             t.library("app/libwa.so.1", {{}, {"libwb.so.1"}});
             t.library("swapped/libwb.so.1", {{}, {}, {}, {}, S::OtherByteOrder});
             t.library("app/libwb.so.1", {});
         },
         {"swapped", "app"}, "refused", {}, "swapped/libwb.so.1", Loader::Fails},
        {"a folder under a library's name",
         [](WalkTree& t) {
             // A folder can be opened for reading but not read, so the loader fails here and does
             // not try the next folder.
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
        // Turns the tree's relative paths into the full ones the probe prints. Sorting is for the
        // loader's files, whose order is not compared; the walk's order is.
        const auto inTree = [&tree](const QStringList& relative, bool sorted) {
            QStringList paths;
            for (const QString& path : relative)
                paths << tree.path(path);
            if (sorted)
                paths.sort();
            return walkLines(paths);
        };
        EXPECT_EQ(walkLines(run.opens), inTree(c.opens, false)) << run.reason.toStdString();
        // The path ends at the first space of the reason, so the temporary folder's path must not
        // contain one.
        const QString refused = run.outcome == QLatin1String("refused") ? run.reason.section(QLatin1Char(' '), 0, 0) : QString();
        EXPECT_EQ(refused.toStdString(), c.refused.isEmpty() ? std::string() : tree.path(c.refused).toStdString());
        QStringList loaded = run.loaderOpened;
        loaded.sort();
        // Where the loader fails or is not run, loaderOpens is empty, so a single file reported as
        // opened fails the case.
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
    // Guards against a probe that walks next to nothing and still finds both lists equal.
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
    // AT_BASE is the address the kernel mapped this process's loader at, and dladdr turns it into
    // the loader's file. That way the loader asked is the one in use, with no path assumed.
    Dl_info loader{};
    ASSERT_NE(dladdr(reinterpret_cast<void*>(getauxval(AT_BASE)), &loader), 0);
    QProcess help;
    help.start(QString::fromLocal8Bit(loader.dli_fname), {QStringLiteral("--help")});
    ASSERT_TRUE(help.waitForFinished(30000));
    const QStringList lines = QString::fromLocal8Bit(help.readAllStandardOutput()).split(QLatin1Char('\n'));
    const qsizetype start = lines.indexOf(QStringLiteral("Subdirectories of glibc-hwcaps directories, in priority order:"));
    ASSERT_GE(start, 0);
    QList<QByteArray> searched;
    // The list ends at the first line that is not indented. A line such as "  x86-64-v3
    // (supported, searched)" gives "glibc-hwcaps/x86-64-v3"; subfolders without that ending are
    // left out.
    for (qsizetype i = start + 1; i < lines.size() && lines[i].startsWith(QLatin1String("  ")); ++i)
        if (lines[i].endsWith(QLatin1String("(supported, searched)")))
            searched << "glibc-hwcaps/" + lines[i].trimmed().section(QLatin1Char(' '), 0, 0).toLatin1();
    EXPECT_EQ(QByteArrayList(LoaderView::nativeHwcapsSubfolders()).join(' ').toStdString(), QByteArrayList(searched).join(' ').toStdString());
}

namespace {

// One library in a cache file. The flags tell its kind; hwcap is 0 for a plain entry, or bit 62
// plus an index into the cache's subfolder names.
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
    // The header is 48 bytes, 20 of them the text above. The entry count at 20 and the extension's
    // offset at 32 are filled in at the end, once known.
    data.resize(48, '\0');
    data[28] = 2; // little-endian
    const qsizetype entriesAt = data.size();
    data.resize(entriesAt + qsizetype(entries.size()) * 24, '\0');
    // Appends a zero-terminated string and returns its offset from the start of the file. With one
    // entry the strings begin at 48 + 24 = 72, so "libq.so.1" is at 72 and its path at 82.
    const auto string = [&data](const QByteArray& s) {
        const uint32_t at = uint32_t(data.size());
        data += s;
        data += '\0';
        return at;
    };
    for (size_t i = 0; i < entries.size(); ++i) {
        // An offset, not a pointer, since each string added may move the buffer.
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
    // Rounds up to a multiple of four for the 32-bit offsets that follow. With one plain
    // /p/libq.so.1 entry and two subfolder names the strings end at 115, so the name table starts
    // at 116 and the extension at 124.
    data.resize((data.size() + 3) & ~qsizetype(3), '\0');
    const uint32_t namesAt = uint32_t(data.size());
    for (const uint32_t name : names)
        data.append(reinterpret_cast<const char*>(&name), sizeof name);
    const uint32_t extensionAt = uint32_t(data.size());
    // The last two fields are the name table's offset and its size in bytes, four for each name.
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
    // Marks a hwcap value whose low bits are an index into the names written below: named | 0 is
    // x86-64-v3, named | 1 is x86-64-v2.
    const uint64_t named = uint64_t(1) << 62;
    struct Case {
        const char* what;
        std::vector<CacheEntry> entries;
        // The subfolders the machine is taken to use, best first. This order decides, not the
        // entries' order: with v3 before v2, the v3 path wins though the v2 entry comes first in
        // the file.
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
        // The same two names go into every cache, whatever the case uses. Their order must stay,
        // because the entries' indexes refer to it.
        file.write(loaderCacheFile(c.entries, {"x86-64-v3", "x86-64-v2"}));
        file.close();
        const LoaderCache::Answer answer = LoaderCache::read(QFile::encodeName(path), native).find("libq.so.1", c.used);
        EXPECT_EQ(int(answer.kind), int(c.kind)) << answer.why.toStdString();
        EXPECT_EQ(answer.path.toStdString(), c.path.toStdString());
    }
    // A cache cut short, or not one, cannot tell; a missing one is empty.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // 60 bytes hold the header and half of the single 24-byte entry, while the header still counts
    // one. The answer has to be Undecided, not None, which would claim the library is not listed.
    file.write(loaderCacheFile({{native, "libq.so.1", "/p/libq.so.1", 0}}, {}).left(60));
    file.close();
    EXPECT_EQ(LoaderCache::read(QFile::encodeName(path), native).find("libq.so.1", {}).kind,
              LoaderCache::Answer::Kind::Undecided);
    EXPECT_EQ(LoaderCache::read(QFile::encodeName(temporary.filePath(QStringLiteral("none"))), native)
                  .find("libq.so.1", {})
                  .kind,
              LoaderCache::Answer::Kind::None);
}
