#include "Platform/ElfLibraryFile.h"
#include "Platform/LibraryLoadPlan.h"
#include "WalkFixture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>
#include <ctime>
#include <cstring>
#include <functional>
#include <optional>

#include <dlfcn.h>
#include <elf.h>
#include <link.h>

namespace {

// A real small library of this machine, to make mutants of.
QString systemLibrary(const char* name)
{
    void* handle = dlopen(name, RTLD_LAZY | RTLD_LOCAL);
    link_map* map = nullptr;
    if (!handle || dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || !map || !map->l_name)
        return {};
    return QFile::decodeName(map->l_name);
}

// The fields of a library image, to change in place.
class Image {
public:
    explicit Image(QByteArray bytes)
        : m_bytes(std::move(bytes))
    {
    }
    QByteArray& bytes() { return m_bytes; }
    ElfW(Ehdr)* header() { return reinterpret_cast<ElfW(Ehdr)*>(m_bytes.data()); }
    ElfW(Phdr)* segment(ElfW(Word) type)
    {
        auto* segments = reinterpret_cast<ElfW(Phdr)*>(m_bytes.data() + header()->e_phoff);
        for (int i = 0; i < header()->e_phnum; ++i)
            if (segments[i].p_type == type)
                return &segments[i];
        return nullptr;
    }
    ElfW(Dyn)* entry(ElfW(Sxword) tag)
    {
        auto* entries = reinterpret_cast<ElfW(Dyn)*>(m_bytes.data() + segment(PT_DYNAMIC)->p_offset);
        for (; entries->d_tag != DT_NULL; ++entries)
            if (entries->d_tag == tag)
                return entries;
        return nullptr;
    }

private:
    QByteArray m_bytes;
};

struct LoaderRun {
    QString walk;
    QString reason;
    long rssKib = -1;
    // What the loader did with it after: loaded, failed, or ended the
    // process with a signal (an assertion of its own ends it with 127).
    enum class Loader { Loads, Fails, Ends } loader = Loader::Ends;
    QString detail;
};

// The walk, then the loader, in a process of their own.
LoaderRun walkThenLoad(const QString& path)
{
    QProcess probe;
    probe.start(QStringLiteral(LIBRARY_WALK_PROBE), {path, QStringLiteral("--load")});
    LoaderRun run;
    if (!probe.waitForFinished(120000)) {
        probe.kill();
        probe.waitForFinished();
        run.detail = QStringLiteral("did not finish");
        return run;
    }
    const QStringList lines = QString::fromLocal8Bit(probe.readAllStandardOutput()).split(QLatin1Char('\n'));
    run.walk = lines.value(0).section(QLatin1Char(' '), 1);
    run.reason = lines.value(1);
    for (const QString& line : lines) {
        if (line.startsWith(QLatin1String("rss ")))
            run.rssKib = line.mid(4).toLong();
        if (line.startsWith(QLatin1String("loader failed")))
            run.loader = LoaderRun::Loader::Fails;
        else if (line.startsWith(QLatin1String("loader ")))
            run.loader = LoaderRun::Loader::Loads;
    }
    if (probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0) {
        run.loader = LoaderRun::Loader::Ends;
        run.detail = QString::fromLocal8Bit(probe.readAllStandardError()).left(400);
    }
    return run;
}

} // namespace

// Mutants of one real library, each field the walk reads made to say what
// it likes: the walk makes nothing the field sizes, finishes in a few
// megabytes, and judges each as the loader does. It opens what the loader
// opens and plays (the loader never looks at the dynamic section's size in
// the file, nor at DT_STRSZ), and refuses what the loader fails on or
// ends the process with.
TEST(ElfLibraryFile, JudgesOversizedFieldsAsTheLoaderDoes)
{
    const QString original = systemLibrary("libz.so.1");
    ASSERT_FALSE(original.isEmpty());
    QFile source(original);
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QByteArray bytes = source.readAll();
    constexpr quint64 huge = quint64(3) << 30;
    constexpr quint64 far = quint64(1) << 40;
    using L = LoaderRun::Loader;
    struct Case {
        const char* what;
        std::function<void(Image&)> mutate;
        const char* walk;
        L loader;
    };
    const Case cases[] = {
        {"the original", [](Image&) {}, "ready", L::Loads},
        {"PT_DYNAMIC of 3 GiB in the file", [](Image& i) { i.segment(PT_DYNAMIC)->p_filesz = huge; }, "ready", L::Loads},
        {"PT_DYNAMIC of 3 GiB in memory", [](Image& i) { i.segment(PT_DYNAMIC)->p_memsz = huge; }, "ready", L::Loads},
        {"PT_DYNAMIC at an offset past the end", [](Image& i) { i.segment(PT_DYNAMIC)->p_offset = far; }, "ready", L::Loads},
        {"PT_DYNAMIC of no size", [](Image& i) { i.segment(PT_DYNAMIC)->p_filesz = 0; }, "refused", L::Fails},
        {"PT_DYNAMIC at an address outside the segments", [](Image& i) { i.segment(PT_DYNAMIC)->p_vaddr = far; }, "refused", L::Ends},
        {"DT_STRSZ of 3 GiB", [](Image& i) { i.entry(DT_STRSZ)->d_un.d_val = huge; }, "ready", L::Loads},
        {"DT_STRSZ of nothing", [](Image& i) { i.entry(DT_STRSZ)->d_un.d_val = 0; }, "ready", L::Loads},
        {"DT_NEEDED far past the strings", [](Image& i) { i.entry(DT_NEEDED)->d_un.d_val = far; }, "refused", L::Ends},
        {"DT_SONAME far past the strings", [](Image& i) { i.entry(DT_SONAME)->d_un.d_val = far; }, "refused", L::Loads},
        {"DT_STRTAB outside the segments", [](Image& i) { i.entry(DT_STRTAB)->d_un.d_ptr = far; }, "refused", L::Ends},
        {"65535 program headers", [](Image& i) { i.header()->e_phnum = 0xffff; }, "refused", L::Fails},
        {"program headers of 65535 bytes", [](Image& i) { i.header()->e_phentsize = 0xffff; }, "refused", L::Fails},
        {"program headers past the end", [](Image& i) { i.header()->e_phoff = far; }, "refused", L::Fails},
    };
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Image image(bytes);
        c.mutate(image);
        const QString path = folder.filePath(QStringLiteral("m%1/libz.so.1").arg(n++));
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile mutant(path);
        ASSERT_TRUE(mutant.open(QIODevice::WriteOnly));
        ASSERT_EQ(mutant.write(image.bytes()), image.bytes().size());
        mutant.close();

        const LoaderRun run = walkThenLoad(path);
        EXPECT_EQ(run.walk.toStdString(), c.walk) << run.reason.toStdString();
        if (run.walk == QLatin1String("refused")) {
            EXPECT_TRUE(run.reason.startsWith(path + QLatin1Char(' '))) << run.reason.toStdString();
        }
        EXPECT_GT(run.rssKib, 0);
        EXPECT_LT(run.rssKib, 256 * 1024) << "the walk made a buffer the field sized";
        EXPECT_EQ(int(run.loader), int(c.loader)) << run.detail.toStdString();
        // In this process too: nothing thrown, nothing made of the field.
        const ElfLibraryFile file = ElfLibraryFile::read(QFile::encodeName(path));
        EXPECT_EQ(file.verdict == ElfLibraryFile::Verdict::Refused, std::strcmp(c.walk, "refused") == 0)
            << file.reason.toStdString();
    }
}

// Names that would fill memory: a library's needed names are each bounded
// by a path's length, as the loader's are, and all it names by a bound of
// its own; what the walk reads of names is bounded across all files. Each
// is refused with the file named, in a few megabytes; the loader itself
// fails on the first two. A name just short of a path is read whole.
TEST(ElfLibraryFile, RefusesNamesThatWouldFillMemoryNamingTheFile)
{
    using L = LoaderRun::Loader;
    struct Case {
        const char* what;
        WalkFixture library;
        int chain;          // libraries in a line, each needing the next
        const char* walk;
        const char* reason; // held by the refusal
        L loader;
    };
    const QByteArray heavyName(1000 * 1000, 's');
    const Case cases[] = {
        {"16384 needed names, all one 64 KiB name without an end",
         {{}, {}, {}, {}, WalkFixture::Shape::Native, -1, 16384, 64 * 1024}, 1, "refused", "longer than a path can be",
         L::Fails},
        {"a needed name of PATH_MAX bytes", {{}, {}, {}, {}, WalkFixture::Shape::Native, -1, 1, PATH_MAX}, 1, "refused",
         "longer than a path can be", L::Fails},
        {"16384 needed names, all one name of 4000 bytes",
         {{}, {}, {}, {}, WalkFixture::Shape::Native, -1, 16384, 4000}, 1, "refused", "KiB of libraries", L::Fails},
        {"twelve libraries, each naming itself in a million bytes", {heavyName, {}, "$ORIGIN"}, 12, "refused",
         "past 8 MiB", L::Loads},
        {"a needed name one byte short of a path", {{}, {}, {}, {}, WalkFixture::Shape::Native, -1, 1, PATH_MAX - 1}, 1,
         "left", "is not found", L::Fails},
    };
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // What the probe takes for a walk of one small library.
    const QString plain = folder.filePath(QStringLiteral("plain/libplain.so.1"));
    writeWalkFixture(plain, {});
    const long baseKib = walkThenLoad(plain).rssKib;
    ASSERT_GT(baseKib, 0);
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString root = folder.filePath(QStringLiteral("c%1").arg(n++));
        for (int i = 0; i < c.chain; ++i) {
            WalkFixture library = c.library;
            if (i + 1 < c.chain)
                library.needed << QByteArrayLiteral("libchain") + QByteArray::number(i + 1) + ".so.1";
            writeWalkFixture(root + QStringLiteral("/libchain%1.so.1").arg(i), library);
        }
        const QString path = root + QStringLiteral("/libchain0.so.1");
        const LoaderRun run = walkThenLoad(path);
        EXPECT_EQ(run.walk.toStdString(), c.walk) << run.reason.toStdString();
        EXPECT_TRUE(run.reason.contains(QLatin1String(c.reason))) << run.reason.toStdString();
        if (run.walk == QLatin1String("refused")) {
            EXPECT_TRUE(run.reason.startsWith(root + QLatin1Char('/'))) << run.reason.toStdString();
        }
        EXPECT_GT(run.rssKib, 0);
        EXPECT_LT(run.rssKib, baseKib + 32 * 1024) << "the walk kept what the names say";
        EXPECT_EQ(int(run.loader), int(c.loader)) << run.detail.toStdString();
    }
}

// A file of 65,535 program headers, all but three loadable segments far
// from its names, and tens of thousands of needed names, all empty: it is
// read in a moment (each name's place is found in an index made once, not
// by a pass over every header), with every name, and the names' places
// are the ones the segments say.
TEST(ElfLibraryFile, ReadsManyNamesAmongManyProgramHeadersInAMoment)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("libmany.so.1"));
    WalkFixture many;
    many.soname = "libmany.so.1";
    many.runPath = "/opt/many";
    many.longNeeded = 30000;
    many.longLength = 0;
    many.farSegments = 0xffff - 3;
    writeWalkFixture(path, many);
    // The same names among three headers: the reference, read in this
    // thread's own time, so other work on the machine does not count.
    const QString fewPath = folder.filePath(QStringLiteral("libfew.so.1"));
    WalkFixture few = many;
    few.soname = "libfew.so.1";
    few.farSegments = 0;
    writeWalkFixture(fewPath, few);
    const auto timed = [](const QString& file, ElfLibraryFile* read) {
        timespec before{}, after{};
        ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &before);
        *read = ElfLibraryFile::read(QFile::encodeName(file));
        ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &after);
        return double(after.tv_sec - before.tv_sec) + double(after.tv_nsec - before.tv_nsec) / 1e9;
    };
    ElfLibraryFile reference;
    const double fewSeconds = timed(fewPath, &reference);
    ASSERT_EQ(reference.needed.size(), 30000);
    ElfLibraryFile file;
    const double seconds = timed(path, &file);
    EXPECT_EQ(int(file.verdict), int(ElfLibraryFile::Verdict::Usable)) << file.reason.toStdString();
    EXPECT_EQ(file.needed.size(), 30000);
    EXPECT_EQ(file.soname, "libmany.so.1");
    EXPECT_EQ(file.runPath.value_or(QByteArray()), "/opt/many");
    // A pass over 65,535 headers for each of 30,000 names costs hundreds of
    // times the reference; an index made once, a few times.
    EXPECT_LT(seconds, 50 * fewSeconds + 0.02) << "a pass over the headers for each name: " << seconds << " s against "
                                               << fewSeconds << " s";
}
